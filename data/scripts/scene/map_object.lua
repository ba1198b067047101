-- What every object on the base map shares: its place from the GameLuaObject's position, a main picture
-- scaled to its footprint, an optional label, the questions the input manager asks and the selection marker.
MapObject = {}
MapObject.__index = MapObject

local cellSize = nil

local function cells()
    if not cellSize then cellSize = getCellSizes() end
    return cellSize
end

function MapObject.new(class, kind, object)
    local self = setmetatable({ kind = kind, object = object, sprites = {} }, class)
    return self
end

function MapObject:setAPI(api) self.api = api end

-- The object's place on the map; nil once its map object is gone (its handle answers nil), and what asks for it
-- then skips the object.
function MapObject:gamePosition()
    local object = self.object
    return object and object:getGamePosition()
end
function MapObject:setupWithAPI() self:build() end

-- The object takes its cells of the map grid where it is established, and frees them when it moves or goes, so
-- that no other object is established on them.
function MapObject:establishHere()
    self:freeCells()
    local corner, size = self.object and self.object:getPosition(), self:footprint()
    if not corner or not size then return end
    fillCellsWithObject(corner, size, self.object)
    self.cells = { corner = corner, size = size }
end

function MapObject:freeCells()
    if not self.cells then return end
    releaseCellsWithObject(self.cells.corner, self.cells.size)
    self.cells = nil
end

function MapObject:setPosition(corner)
    self:freeCells()
    local position = self:gamePosition()
    if not position then return end
    position:setPosition(corner)
    self:place()
end

function MapObject:setPosFromCenter(center)
    self:freeCells()
    local position = self:gamePosition()
    if not position then return end
    position:setPosFromCenter(center)
    self:place()
end

function MapObject:setSize(size)
    self:freeCells()
    local position = self:gamePosition()
    if not position then return end
    position:setSize(size)
    self:place()
end

-- Nil once the object is gone, like gamePosition.
function MapObject:center()
    local position = self:gamePosition()
    return position and position:getCenterPositionInPoints()
end
function MapObject:footprint()
    local position = self:gamePosition()
    return position and position:getSize()
end
-- The footprint diamond's width and height in points; none for an object that is gone.
function MapObject:diamond()
    local size = self:footprint() or 0
    return 2 * size * cells().x, 2 * size * cells().y
end

-- Map pictures stack by their foot: lower on the screen is drawn later.
function MapObject:layer()
    local c = self:center()
    return toGameLayer(math.floor(c and c.y or 0) + 100)
end

-- Pictures are made only where something draws them (a client with a screen).
local function drawing()
    return render_getScreenSize().x > 0
end

-- Replaces the named sprite with a new one of the picture.
function MapObject:setSprite(slot, picture, layer)
    self:removeSprite(slot)
    if not drawing() then return nil end
    local sprite = tools_createSprite(picture, layer, Vec2(0, 0))
    self.sprites[slot] = sprite
    return sprite
end

function MapObject:setText(slot, text, layer, size, color)
    self:removeSprite(slot)
    if not drawing() then return nil end
    local sprite = tools_createTextSprite(text, 0, layer, Vec2(0, 0), 0, Art.font, size or 20, color or 0xffffffff,
        0, 0, true)
    self.sprites[slot] = sprite
    return sprite
end

function MapObject:removeSprite(slot)
    local sprite = self.sprites[slot]
    if sprite then tools_destroySprite(sprite) end
    self.sprites[slot] = nil
end

-- A sprite of its own size with its middle at the point.
function MapObject:centreSprite(slot, point)
    local sprite = self.sprites[slot]
    if not sprite then return end
    local size = sprite:getSize()
    if not size or not point then return end
    sprite:setPosition(Vec2(point.x - size.x / 2, point.y - size.y / 2))
end

-- The main picture drawn so that its footprint diamond covers the object's cells.
function MapObject:placeMain(sideX, sideY, groundY, groundWidth)
    local sprite = self.sprites.main
    local c = self:center()
    if not sprite or not c then return end
    local width = self:diamond()
    local scale = width / groundWidth
    sprite:setSize(Vec2(sideX * scale, sideY * scale))
    sprite:setPosition(Vec2(c.x - sideX * scale / 2, c.y - groundY * scale))
    sprite:setLayer(self:layer())
    return scale
end

-- A point lies on the object when it is inside the footprint's diamond or on the picture above it.
function MapObject:getInside(point)
    local c = self:center()
    if not c then return false end
    local w, h = self:diamond()
    local dx = math.abs(point.x - c.x) / (w / 2)
    local dy = math.abs(point.y - c.y) / (h / 2)
    if dx + dy <= 1 then return true end
    local top = self.top or 0
    return dx <= 0.6 and point.y < c.y and point.y >= c.y - top
end

function MapObject:isProxy() return false end
function MapObject:canDrag() return false end
function MapObject:canEstablishHere() return true end
function MapObject:isWalkable() return false end
function MapObject:singleTapped() return self.selectable == true end
function MapObject:doubleTapped() return false end

function MapObject:setSelected(selected)
    self.selected = selected
    if selected then
        self:setSprite("marker", "select_marker", maxGameLayer() - 10)
        self:placeMarker()
    else
        self:removeSprite("marker")
    end
    if self.onSelected then self:onSelected(selected) end
end

function MapObject:placeMarker()
    local marker = self.sprites.marker
    local c = self:center()
    local size = marker and marker:getSize()
    if not c or not size then return end
    -- Above the label and the timer bar.
    marker:setPosition(Vec2(c.x - size.x / 2, c.y - (self.top or 40) - size.y - 80))
end

-- What the battle logics tell their objects that the sample does not show.
local quiet = { "updatePlatePosition", "createPlateIfEmpty", "destroyPlate", "onAddBuff", "onRemoveBuff",
    "onUpdateBuff", "gotoNewDestination", "onRotationIndexChanged", "externalUpdate", "startAppearAnimation",
    "heal", "onMakeHeal", "onShieldActivated", "onShieldIsOver", "onStartAbility", "addEmpBlock",
    "removeEmpBlock", "addHacking", "removeHacking", "onSpawnWallPortalFX", "onFinishWallPortalFX",
    "startFirstLightningFx", "startSmallChildLightningFx", "replay_setTargetByUID", "replay_attackTarget",
    "replay_receiveDamage", "replay_setHealthPercent", "receiveDamage" }
for _, name in ipairs(quiet) do MapObject[name] = function() end end

function MapObject:onEvent(event) end
function MapObject:onGameSpriteFinish(sprite) end

function MapObject:destroy()
    self:freeCells()
    for slot in pairs(self.sprites) do self:removeSprite(slot) end
    if self.uid then Scene.forget(self) end
end
