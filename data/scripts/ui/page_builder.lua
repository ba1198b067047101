-- Builds an element tree from a page description (a table of nodes, see ui/HUD_page.lua):
--   name; w, h (a number, or "fill" for the parent's size); x, y from the left and top, or right, bottom from the
--   other edges, or centerX; image (a picture stretched over the element); button (a picture, "<picture>_pressed"
--   while pressed); text with font size, colour (ARGB) and centre; wall (takes the touches it gets); hidden;
--   children.
require("scene/art")

PageBuilder = {}

local kNormal, kPressed = 0, 1

local function sizeOf(value, parent)
    if value == "fill" then return parent end
    return value or 0
end

-- Sizes and places the element by its node within the parent's size; answers its size.
local function place(element, node, parentSize)
    local w = sizeOf(node.w, parentSize.x)
    local h = sizeOf(node.h, parentSize.y)
    element:setSize(Vec2(w, h))
    local x = node.x or 0
    if node.right then x = parentSize.x - node.right - w end
    if node.centerX then x = (parentSize.x - w) / 2 end
    local y = node.y or 0
    if node.bottom then y = parentSize.y - node.bottom - h end
    element:setPosition(Vec2(x, y), true)
    return Vec2(w, h)
end

function PageBuilder.build(node, parentSize)
    local element = UIElement_create(node.name, true)
    local size = place(element, node, parentSize)
    if node.image then element:image():setMaterial(node.image, false) end
    if node.wall then element:touchWall() end
    if node.button then
        local button = element:button()
        button:setStateInfo(kNormal, node.button, Vec2(0, 0), Vec2(1, 1), 0xffffffff)
        button:setStateInfo(kPressed, node.button .. "_pressed", Vec2(0, 0), Vec2(1, 1), 0xffffffff)
    end
    if node.text then
        local mode = node.center and UIPText.cmDockCenter or UIPText.cmDockLeftCenter
        -- An empty text starts as one space: there is always a text to draw.
        local text = node.text ~= "" and node.text or " "
        element:text():setup(text, Art.font, node.font or 20, node.color or 0xffffffff, Vec2(0, 0), mode,
            node.center == true, false)
    end
    for _, childNode in ipairs(node.children or {}) do
        element:addChild(PageBuilder.build(childNode, size))
    end
    if node.hidden then element:setVisible(false) end
    return element
end

-- Places a built tree again for a new parent size (the screen's, after it changed).
function PageBuilder.layout(element, node, parentSize)
    local size = place(element, node, parentSize)
    for _, childNode in ipairs(node.children or {}) do
        local child = element:getChildByPath(childNode.name)
        if child then PageBuilder.layout(child, childNode, size) end
    end
end
