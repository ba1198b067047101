-- The game logic of the sample: scene objects are plain tables, the base's handler reports what it hears
-- back to the server as "ui_action" actions.
local function reportUiAction(event, uid)
    local action = createProtocolAction("ui_action")
    action:addParamString("event", event)
    if uid ~= nil then
        action:addParamInt("uid", uid)
    end
    action:go()
    Log.info("ui_action " .. event .. " " .. tostring(uid))
end

function GameLogicInit()
    Log.info("GameLogic started")
end

function luaCheckNeedDownloadResources()
    return false
end

function luaUnloadUnneededAndLoad(mode)
    -- The map's background tiles (drawn by the build into textures/).
    for i = 0, 5 do
        resource_loader_wantLoaded(resource_loader.rtMaterial, "map_tile_" .. i, "textures", file.stData)
    end
    resourceLoader_startAsync()
end

function onLoadingProgressChanged(progress)
end

Loading = {}

function Loading.finishDownloading()
end

function onChatConnected()
end

function onChatNotConnected()
end

function onChatDisconnected()
end

function onChatMessageReceived(message)
    Log.info("chat " .. message:getUserDisplayName() .. ": " .. message:getMessage())
end

function onChatRoomConnected(room)
end

function onResourcesLoaded()
end

-- The profile: the local tree keeps the last scene time, the server copy the number of scenes loaded. Saving
-- twice without a change sends the server copy once.
local scenesLoaded = 0

function onSaveProfile(tree)
    tree:addDict("settings"):addString("language", "English")
end

function onSaveProfileServer(tree)
    tree:addInt("scenes_loaded", scenesLoaded)
end

function onLoadProfile(tree)
end

function onLoadProfileServer(tree)
    scenesLoaded = tree:getElem("scenes_loaded"):getInt()
end

function onAfterSceneLoaded()
    Log.info("scene loaded")
    gameStartListenInput()
    scenesLoaded = scenesLoaded + 1
    game_saveProfile()
    game_saveProfile()
end

function LuaCreateGameObject(typeName)
    local object = { typeName = typeName }
    function object:setAPI(api) self.api = api end
    function object:setupWithAPI() end
    function object:establishHere() end
    function object:destroy() end
    return object
end

function luaCreateGameAPIEventHandler()
    local handler = {}
    setmetatable(handler, {
        __index = function(_, name)
            return function(_, uid)
                reportUiAction(name, uid)
            end
        end,
    })
    return handler
end

function onBeforeShutdownGame()
end

function onShutdownGame()
end
