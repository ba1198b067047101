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

local function button(name, picture, label, layout)
    local node = { name = name, button = picture, w = layout.w, h = 56 }
    for key, value in pairs(layout) do node[key] = value end
    node.children = { { name = "label", text = label, font = 22, center = true, w = "fill", h = "fill" } }
    return node
end

local function description()
    return {
        name = "TipsRoot", w = "fill", h = "fill", wall = true,
        children = {
            {
                name = "box", image = "panel", wall = true, centerX = true, y = 160, w = 560, h = 230,
                children = {
                    { name = "title", text = "Tip " .. TipShown .. " of " .. #kTips, font = 28, center = true,
                      y = 16, w = "fill", h = 40 },
                    { name = "tip", text = kTips[TipShown], font = 20, center = true, y = 70, w = "fill", h = 60 },
                    button("next", "button_green", "Next", { x = 30, bottom = 18, w = 200 }),
                    button("close", "button_blue", "Close", { right = 30, bottom = 18, w = 200 }),
                },
            },
        },
    }
end

function Tips.onCreate(screenSize)
    unblocked = false
    root = PageBuilder.build(description(), screenSize)
    Log.info("tip shown " .. TipShown)
    return root
end

-- The screen's new size while the popup is on top: the popup covers it again, its box in the middle.
function Tips.onChangeRootSize(screenSize)
    if root then PageBuilder.layout(root, description(), screenSize) end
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
