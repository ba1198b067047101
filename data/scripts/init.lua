-- Runs once when the script state is made: shared helpers of the sample scripts.
Log = {}

-- One line on the program's standard output (print is silenced in the script state).
function Log.info(text)
    io.write("[lua] " .. tostring(text) .. "\n")
    io.flush()
end

-- Points cross from the program as Vec2(x, y).
function Vec2(x, y)
    return { x = x, y = y }
end

-- Tables the pages call into every update and when they close; the sample game has nothing to show in them.
Notification = { onUpdate = function(seconds) end }
NoInternetNotification = { onUpdate = function(seconds) end }
-- Popups appear and go without an animation: one never runs.
PopupAnimManager = { onUpdate = function(seconds) end, isInProccesing = function() return false end }
IconsManager = { unload = function(rootName) end }
AssistPanel = { updatePanel = function(rootName, seconds) end, removePanel = function(rootName) end }
-- The back key: on a page it does nothing unless the page says otherwise (ui/HUD.lua); every popup may close.
UITools = { exit = function() end, canClosePopup = function() return true end }

function onPageDestroy(root)
end

require("game_events")
