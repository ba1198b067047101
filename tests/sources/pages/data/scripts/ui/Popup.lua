-- A popup with one button "panel.buy"; the tests also load it under other names. Each callback records what it
-- hears and runs `act` once when the act names it and this script.
local me = "Popup"
local Page = {}
_G[me] = Page
local root

local function record(...)
    local parts = {me}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
    test_record(table.concat(parts, " "))
end

local function hook(name)
    local a = act
    if a and a.on == name and a.who == me then
        act = nil
        a.run(root)
    end
end

function Page.onCreate(size)
    root = UIElement_create(me .. "Root", true)
    root:setSize(size)
    local panel = UIElement_create("panel", true)
    root:addChild(panel)
    panel:setSize(Vec2(200, 100))
    local buy = UIElement_create("buy", true)
    panel:addChild(buy)
    buy:setPosition(Vec2(10, 10), true)
    buy:setSize(Vec2(40, 20))
    buy:button()
    record("create")
    popupRoots = popupRoots or {}
    popupRoots[me] = root
    hook("create")
    return root
end

function Page.onUpdate() hook("update") end
function Page.onCustomPropEvent(path, propType, id)
    if id == 2 then hook("prop") end
    if id == 1 then hook("propClick") end
    return false
end
function Page.onButtonClicked(path)
    record("clicked", path)
    hook("button")
    return false
end
function Page.onChangeRootSize() hook("rootSize") end
function Page.onDestroy()
    record("destroy")
    hook("destroy")
    if root then UIElement:remove(root) end
    root = nil
end

-- The shared popup helpers the engine asks.
PopupAnimManager = {
    isInProccesing = function()
        hook("animating")
        return animatingFlag or false
    end,
    onUpdate = function() hook("animUpdate") end,
}
UITools = UITools or {}
function UITools.canClosePopup()
    hook("canClose")
    return true
end
