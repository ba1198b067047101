-- A page with one button "panel.buy"; everything the page hears goes to test_record.
Test = {}
local root

local function record(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
    test_record(table.concat(parts, " "))
end

-- Runs `act` once when it names this callback of the page.
local function hook(name)
    local a = act
    if a and a.on == name and a.who == "Test" then
        act = nil
        a.run(root)
    end
end

function Test.onCreate(size, initType, first, number, second, phantomArmy)
    record("create", size.x, size.y, initType, first, number, second, phantomArmy, tostring(leftOver))
    leftOver = "from the old state"
    root = UIElement_create("TestRoot", true)
    root:setSize(size)
    roots = roots or {}
    roots[#roots + 1] = root
    local panel = UIElement_create("panel", true)
    root:addChild(panel)
    panel:setSize(Vec2(200, 100))
    local buy = UIElement_create("buy", true)
    panel:addChild(buy)
    buy:setPosition(Vec2(10, 10), true)
    buy:setSize(Vec2(40, 20))
    buy:button()
    return root
end

function Test.onCustomPropEvent(path, propType, id, param)
    record("prop", path, propType, id, param)
    if id == 2 then hook("prop") end
    if propType == 6 and id == 3 then hook("scroll") end
    return false
end

-- closeFrom names the callback ("update", "click") in which a popup closes itself. Hostile frames, switched on by
-- the tests: a loop that never ends (spin), a heap that only grows (hoard), a failing call (broken).
function Test.onUpdate(seconds)
    if closeFrom == "update" then closePopupFromLUA(false) end
    if spin then
        while spin do end
    end
    if hoard then
        hoarded = hoarded or {}
        for i = 1, 1000 do hoarded[#hoarded + 1] = string.rep("x", 1048576) .. #hoarded end
    end
    if broken then notDefined(seconds) end
    hook("update")
end

function Test.onButtonClicked(path)
    record("clicked", path)
    hook("button")
    if closeFrom == "click" then closePopupFromLUA(false) end
    if removeOnClick then
        UIElement:remove(root)
        root = nil
    end
    return false
end

function Test.onTouchMap()
    record("map")
    hook("touchMap")
end
function Test.buildingBuilt()
    record("built")
    hook("built")
end
function Test.onCloseTopPopup() hook("closeTop") end
function Test.onFadeInDone()
    record("faded in")
    hook("fadeIn")
end
function Test.onChangeRootSize() hook("rootSize") end
function Test.onDestroy()
    record("destroy")
    hook("destroy")
    if root then UIElement:remove(root) end
end

-- Runs `act` once when it names the caller and the call; the shared script tables below are the caller "Global".
function hookAt(who, name)
    local a = act
    if a and a.on == name and a.who == who then
        act = nil
        a.run()
    end
end
Notification = {onUpdate = function() hookAt("Global", "notification") end}
NoInternetNotification = {onUpdate = function() hookAt("Global", "noInternet") end}
IconsManager = {unload = function() hookAt("Global", "iconsUnload") end}
AssistPanel = {
    updatePanel = function() hookAt("Global", "assistUpdate") end,
    removePanel = function() hookAt("Global", "assistRemove") end,
}
function onPageDestroy() hookAt("Global", "pageDestroy") end
UITools = UITools or {}
function UITools.exit() hookAt("Global", "exit") end
