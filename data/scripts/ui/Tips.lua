-- The tips popup: one tip at a time. Next closes the popup and opens it again on the next tip; Close closes it.
require("ui/page_builder")

Tips = {}

local kTips = {
    "Tap a building to see its level and upgrade it.",
    "Drag the map to look around your base.",
    "Attack another base to win its resources.",
}

-- The tip shown; a global, so that the popup opened by Next finds it.
TipShown = TipShown or 1

local root = nil
local unblocked = false

local scale = PageBuilder.scale
local font = PageBuilder.font

local function button(name, picture, label, layout, k)
    local node = { name = name, button = picture, w = layout.w, h = scale(56, k) }
    for key, value in pairs(layout) do node[key] = value end
    node.children = { { name = "label", text = label, font = font(22, k), single = true, center = true, w = "fill",
                        h = "fill" } }
    return node
end

-- The box in the middle of the screen, narrowed to a screen narrower than it with Next and Close narrowed alike;
-- the tip wraps within it.
local function description(screen)
    local k = PageBuilder.screenScale(screen)
    local margin = scale(16, k)
    local w = math.min(scale(560, k), screen.x - 2 * margin)
    local h = math.min(scale(230, k), screen.y - 2 * margin)
    local side = scale(30, k)
    local buttonWidth = math.min(scale(200, k), math.floor((w - 3 * side) / 2))
    return {
        name = "TipsRoot", w = "fill", h = "fill", wall = true,
        children = {
            {
                name = "box", image = "panel", wall = true, centerX = true,
                y = math.max(margin, math.min(scale(160, k), math.floor((screen.y - h) / 2))), w = w, h = h,
                children = {
                    { name = "title", text = "Tip " .. TipShown .. " of " .. #kTips, font = font(28, k),
                      single = true, center = true, y = scale(16, k), w = "fill", h = scale(40, k) },
                    { name = "tip", text = kTips[TipShown], font = font(20, k), center = true, x = margin,
                      y = scale(70, k), w = w - 2 * margin, h = scale(60, k) },
                    button("next", "button_green", "Next", { x = side, bottom = scale(18, k), w = buttonWidth }, k),
                    button("close", "button_blue", "Close", { right = side, bottom = scale(18, k), w = buttonWidth },
                        k),
                },
            },
        },
    }
end

function Tips.onCreate(screenSize)
    unblocked = false
    root = PageBuilder.build(description(screenSize), screenSize)
    Log.info("tip shown " .. TipShown)
    return root
end

-- The screen's new size while the popup is on top: the popup is built again for it, its box in the middle.
function Tips.onChangeRootSize(screenSize)
    if root then PageBuilder.rebuild(root, description(screenSize), screenSize) end
end

-- A popup takes touches once its script unblocks it; it is on the stack from its first update.
function Tips.onUpdate()
    if unblocked or not root then return end
    local page = BasePage_getPopupByRoot(root)
    if page then
        page:setBlocked(false)
        unblocked = true
        Log.info("tip ready " .. TipShown)
    end
end

function Tips.onButtonClicked(path)
    if path == "box.next" then
        TipShown = TipShown % #kTips + 1
        if root then closeConcretePopup(root) end
        showPopupFromLUA("scripts/ui/Tips.lua", 20000, false)
        return true
    end
    -- Close, or the back key (Escape), which the program reports as "CloseButton".
    if path == "box.close" or path == "CloseButton" then
        if root then closeConcretePopup(root) end
        return true
    end
    return false
end

function Tips.onCustomPropEvent() return false end

function Tips.onDestroy()
    if root then UIElement:remove(root) end
    root = nil
end
