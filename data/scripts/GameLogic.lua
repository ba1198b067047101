-- The game logic of the sample: every map object gets a scene script (scene/), the base's handler keeps the
-- scene and the HUD current and reports any other event back to the server as a "ui_action" action.
require("scene/scene")
require("scene/battle")
local function reportUiAction(event, uid)
    local action = createProtocolAction("ui_action")
    if not action then return end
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

function luaUnloadUnneededAndLoad(starBase)
    -- The map's background tiles, the clouds over it and the sample atlases (drawn by the build into textures/).
    for i = 0, 5 do
        resource_loader_wantLoaded(resource_loader.rtMaterial, "map_tile_" .. i, "textures", file.stData)
    end
    for i = 1, 3 do
        resource_loader_wantLoaded(resource_loader.rtMaterial, "cloud_" .. i, "textures", file.stData)
    end
    Art.loadAll(false)
    resourceLoader_startAsync()
end

function onLoadingProgressChanged(progress)
end

-- The chat: once connected, the global room's history is asked for, and with its answer the room is joined.
function onChatConnected()
    Log.info("chat connected")
    chat_getChatRoomHistory(GameChatRooms.rGlobal)
end

function onChatNotConnected()
end

function onChatDisconnected()
end

function onChatMessageReceived(message)
    Log.info("chat " .. tostring(message:getUserDisplayName()) .. ": " .. tostring(message:getMessage()))
end

function onChatRoomConnected(room)
    Log.info("chat room joined: " .. tostring(chat_getChatRoom(room)))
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

-- Where a building stands on the screen now, as whole points; nil for one that is gone.
function screenPointOf(building)
    local c = building:center()
    local p = c and camera_convertWorldToScreen(c)
    if not p then return nil end
    return math.floor(p.x + 0.5), math.floor(p.y + 0.5)
end

function onAfterSceneLoaded()
    Log.info("scene loaded")
    gameStartListenInput()
    HUD.refresh()
    -- The camera looks at the headquarters.
    for _, building in pairs(Scene.byUid) do
        local c = building:center()
        if building.kind == "headquarters" and c then
            local scale = camera_getScale()
            camera_setPos(c.x * scale, c.y * scale, camerahlx.aForce)
            if StarBaseHelper:getMode() == StarBase.modeOwn and screenPointOf(building) then
                Log.info(string.format("headquarters on screen at %d %d", screenPointOf(building)))
            end
        end
    end
    Battle.onSceneLoaded()
    scenesLoaded = scenesLoaded + 1
    game_saveProfile()
    game_saveProfile()
end

function LuaCreateGameObject(typeName, object)
    if Battle.isMaking() then return Battle.takeMade(typeName, object) end
    return Scene.create(typeName, object)
end

-- The model's events the scene and the HUD follow; a building's own state is read again on its next step.
local function followBuilding(uid)
    local building = Scene.get(uid)
    if building then building:follow() end
    HUD.refreshPanel()
end

local handled = {
    onChangeResourcesCount = function() HUD.refresh() end,
    onCrystalsChange = function() HUD.refresh() end,
    onExpChanged = function() HUD.refresh() end,
    onUpgradeComplete = function(_, uid) followBuilding(uid) end,
    onUpgradeCancel = function(_, uid) followBuilding(uid) end,
    onBuildingCreated = function(_, uid) followBuilding(uid) end,
    onLoadingAttackStart = function() Battle.onLoadingAttackStart() end,
    onLoadingAttackFinish = function() end,
    onBattleTimerSecondsChanged = function(_, seconds) Battle.onTimer(seconds) end,
    onDronesStateChanged = function() end,
}

function luaCreateGameAPIEventHandler()
    local handler = {}
    for name, action in pairs(handled) do handler[name] = action end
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
    Battle.clear()
    Scene.clear()
end
