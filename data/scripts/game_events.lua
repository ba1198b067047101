-- The rest of the program's calls into the scripts that the sample game has no screen or feature for: each is
-- defined, so that none of them fails as a call of nothing. The sample's own answers live with their features
-- (GameLogic.lua, scene/battle.lua, ui/HUD.lua), which load later and may replace these.

-- The application going to the background and coming back (the window minimised and restored).
function onAppDeactivate() end
function onAppActivate() end
function onInternetConnectionStateChanged(state) end

-- Content downloads and resource loading: the sample's content is all in its data folder.
Loading = Loading or {}
function Loading.startDownloading(size) end
function Loading.setDownloadProgress(progress) end
function Loading.finishDownloading() end
function luaShowDownloadResourcesConfirmationDialog() end
function onErrorInResourceLoading(kind, text)
    Log.info("resource failed to load: " .. tostring(text))
end
lua_resource_loader = { hasResourcesForBuilding = function() return true end }

-- Answers of the server for screens the sample does not have.
function onStarBaseFound(playerId, online) end
function onInventoryUpdated() end
function onWarGamesLoaded() end
-- The game server's word for the player, once a base's scene has loaded: on the HUD when it is up, else in the log.
local function serverNotice(title, text)
    if HUD and HUD.showNotice then
        HUD.showNotice(title, text)
    else
        Log.info("notice: " .. title)
    end
end

GUICallbackCenter = {
    -- The server is under maintenance; its answer may carry a text of its own for the player. Both are called as
    -- the table's methods.
    onServerMaintenace = function(_, info)
        local text = type(info) == "table" and type(info.message) == "string" and info.message or
            "The game server is under maintenance. Please come back later."
        serverNotice("Server maintenance", text)
    end,
    onStarBaseUnderAttack = function()
        serverNotice("Your base is under attack", "It can be entered again once the battle is over.")
    end,
    onChangedAccountServiceStatus = function() end,
    onStarBasePlayerIsCheater = function() end,
    onPlayerNameSetup = function(result) end,
    onSpeedUpUpgradeForVideoAd = function(seconds) end,
    onSpeedUpUnitProductionForVideoAd = function(seconds) end,
    onSpeedUpTechProductionForVideoAd = function(seconds) end,
}
TutorialManager = { _skipTutorial = function() end }

-- Technologies and the robomine: the sample's army has neither.
function useTech(techType, point) end
function useTechEmptyTechGroups() end
function startTech(techType, position) end
function techAction(byteValue, shortValue, flag) end
function techUpdateBuff(a, b, c) end
function techFinish(uid) end
function inflictDamageToBuildingByUID(uid, amount) end
function techDebug_inflictDamageToBuildingByUID(uid, amount) end
function replay_inflictDamageToBuildingByUID(uid, amount) end

-- A battle's reports: asked for by the battle's end and its towers' hits, whichever page's state runs then.
function getBattleAnalyticsString() return "" end
function getBattleAliveUnitsString() return "" end
function onAnalyticsReceiveDamage(damage, towerType) end
TechnologyHelper = { untouch = function(point, cell) end, spawnUnitFromTeleportError = function() end }
RobomineTrajectory = { hide = function() end, showAtCell = function(cell) end }
