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
GUICallbackCenter = {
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
TechnologyHelper = { untouch = function(point, cell) end, spawnUnitFromTeleportError = function() end }
RobomineTrajectory = { hide = function() end, showAtCell = function(cell) end }
