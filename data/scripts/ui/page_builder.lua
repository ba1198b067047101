-- Builds an element tree from a page description (a table of nodes, see ui/HUD_page.lua):
--   name; w, h (a number, or "fill" for the parent's size); x, y from the left and top, or right, bottom from the
--   other edges, or centerX; image (a picture stretched over the element); button (a picture, "<picture>_pressed"
--   while pressed); text with font size, colour (ARGB) and centre, single (one line, cut with "..." where it is too
--   long; else the text wraps within the element); wall (takes the touches it gets); hidden; children.
require("scene/art")

PageBuilder = {}

local kNormal, kPressed = 0, 1

-- The scale of a page's measures on a screen: 1 from 640 x 480 up, less on a smaller screen, down to 0.6.
function PageBuilder.screenScale(screen)
    return math.max(0.6, math.min(1, screen.x / 640, screen.y / 480))
end

function PageBuilder.scale(value, k)
    return math.floor(value * k + 0.5)
end

-- A font size at the scale; no text gets smaller than 12.
function PageBuilder.font(size, k)
    return math.max(12, PageBuilder.scale(size, k))
end

-- A size is never below 0: a window too small for a layout (or none yet, at 0 x 0) gives empty elements, not
-- negative ones.
local function sizeOf(value, parent)
    if value == "fill" then return math.max(0, parent) end
    return math.max(0, value or 0)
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
            node.center == true, node.single == true)
    end
    for _, childNode in ipairs(node.children or {}) do
        element:addChild(PageBuilder.build(childNode, size))
    end
    if node.hidden then element:setVisible(false) end
    return element
end

-- The visibility of each element of the built tree below the element, by its path.
local function visibilities(element, node, prefix, found)
    for _, childNode in ipairs(node.children or {}) do
        local child = element:getChild(childNode.name)
        if child then
            local path = prefix .. childNode.name
            found[path] = child:isVisible()
            visibilities(child, childNode, path .. ".", found)
        end
    end
    return found
end

-- Builds the tree below the element again from the node made for a new parent size (the screen's, after it changed):
-- sizes, places, fonts and the texts' room all follow it; each element keeps its visibility. The texts the page set
-- since it was built are the page's to set again.
function PageBuilder.rebuild(element, node, parentSize)
    local visible = visibilities(element, node, "", {})
    element:removeChildren(true)
    local size = place(element, node, parentSize)
    for _, childNode in ipairs(node.children or {}) do
        element:addChild(PageBuilder.build(childNode, size))
    end
    for path, shown in pairs(visible) do
        local child = element:getChildByPath(path)
        if child then child:setVisible(shown) end
    end
end
