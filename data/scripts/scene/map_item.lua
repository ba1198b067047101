-- Garbage and decorations: one picture by the family of their type name, standing on their footprint.
require("scene/map_object")

MapItem = setmetatable({}, { __index = MapObject })
MapItem.__index = MapItem

function MapItem.create(kind, object)
    return MapObject.new(MapItem, kind, object)
end

function MapItem:build()
    local sprite = self:setSprite("main", Art.mapItemPicture(self.kind), self:layer())
    self.pictureSize = sprite and sprite:getSize()
    self:place()
end

function MapItem:isWalkable() return true end

function MapItem:place()
    local sprite = self.sprites.main
    if not sprite then return end
    local size = self.pictureSize
    local c = self:center()
    if not size or not c then return end
    local w = self:diamond()
    local scale = math.max(0.6, math.min(2, w / math.max(size.x, 1)))
    sprite:setSize(Vec2(size.x * scale, size.y * scale))
    sprite:setPosition(Vec2(c.x - size.x * scale / 2, c.y - size.y * scale * 0.85))
    sprite:setLayer(self:layer())
    self.top = size.y * scale * 0.85
end
