-- A building on the map: its type's picture for its level band, its label with the level, a timer bar while it
-- upgrades, a turret for towers; it follows its model (upgrade started, finished, level changed, destroyed).
require("scene/map_object")

Building_ = setmetatable({}, { __index = MapObject })
Building_.__index = Building_

local kLabelGap = 6
local kBarWidth = 120

function Building_.create(kind, object)
    local self = MapObject.new(Building_, kind, object)
    self.info = Art.building(kind)
    -- Only the own base's buildings open their panel.
    self.selectable = StarBaseHelper:getMode() == StarBase.modeOwn
    return self
end

function Building_:isWall() return self.kind == "wall" end

function Building_:level() return self.api and self.api:getLevel() or 1 end

function Building_:build()
    self.uid = self.api and self.api:getUID() or nil
    self.shownLevel = self:level()
    self.shownUpgrading = nil
    self:setSprite("main", Art.buildingPicture(self.kind, self.shownLevel), self:layer())
    if self.info.turret then self:setSprite("turret", "turret_" .. self.info.turret, self:layer() + 1) end
    if not self.info.quiet then self:makeLabel() end
    if self.uid then Scene.remember(self) end
    self:place()
    self:follow()
end

function Building_:makeLabel()
    self:setText("label", self.info.label .. "  " .. self.shownLevel, maxGameLayer() - 20, 30, 0xffffffff)
end

function Building_:place()
    if not self.sprites.main then return end
    local scale = self:placeMain(Art.buildingSide, Art.buildingSide, Art.buildingGround, Art.buildingSide - 2)
    local c = self:center()
    if not scale or not c then return end
    self.top = Art.pictureTop(self.kind, self.shownLevel) * scale
    if self.sprites.turret then
        self:centreSprite("turret", Vec2(c.x, c.y - 24 * scale))
        self.sprites.turret:setLayer(self:layer() + 1)
    end
    if self.sprites.label then
        local size = self.sprites.label:getSize() or Vec2(0, 0)
        self.sprites.label:setPosition(Vec2(c.x - size.x / 2, c.y - self.top - size.y - kLabelGap))
    end
    self:placeBar()
    self:placeMarker()
end

-- The timer bar above the label while an upgrade runs.
function Building_:placeBar()
    local back, fill = self.sprites.barBack, self.sprites.barFill
    if not back or not fill or not self.api:isUpgrading() then return end
    local c = self:center()
    local total = self.api:getUpgradeTime()
    local left = self.api:getUpgradeRemainedTime()
    if not c or not total or not left then return end
    -- Above the label, when there is one.
    local label = self.sprites.label
    local labelSize = label and label:getSize()
    local y = c.y - (self.top or 0) - kLabelGap - (labelSize and labelSize.y or 0) - 16
    back:setSize(Vec2(kBarWidth, 12))
    back:setPosition(Vec2(c.x - kBarWidth / 2, y))
    local done = total > 0 and math.max(0, math.min(1, 1 - left / total)) or 1
    fill:setSize(Vec2(math.max(1, kBarWidth * done), 12))
    fill:setPosition(Vec2(c.x - kBarWidth / 2, y))
    if self.sprites.timer then
        local timer = self.sprites.timer
        local size = timer:getSize() or Vec2(0, 0)
        timer:setPosition(Vec2(c.x - size.x / 2, y - size.y - 2))
    end
end

function Building_:showTimer(upgrading)
    if upgrading then
        self:setSprite("barBack", "bar_back", maxGameLayer() - 30)
        self:setSprite("barFill", "bar_timer", maxGameLayer() - 29)
    else
        self:removeSprite("barBack")
        self:removeSprite("barFill")
        self:removeSprite("timer")
        self.timerText = nil
    end
end

-- Brings the pictures in line with the model: level band and label after a level change, the timer while an
-- upgrade runs. Called every frame by the scene and on the model's events; a building that is gone (its handle
-- answers nil) is skipped.
function Building_:follow()
    if not self.api then return end
    local upgrading = self.api:isUpgrading()
    if upgrading == nil then return end
    if upgrading ~= self.shownUpgrading then
        self.shownUpgrading = upgrading
        self:showTimer(upgrading)
    end
    local level = self:level()
    if level ~= self.shownLevel then
        self.shownLevel = level
        self:setSprite("main", Art.buildingPicture(self.kind, level), self:layer())
        if not self.info.quiet then self:makeLabel() end
        self:place()
    end
    if upgrading then
        local text = Scene.formatTime(self.api:getUpgradeRemainedTime())
        if text ~= self.timerText then
            self.timerText = text
            self:setText("timer", text, maxGameLayer() - 28, 18, 0xff80e0ff)
        end
        self:placeBar()
    end
end

function Building_:onSelected(selected)
    if selected then
        HUD.showBuildingPanel(self)
    else
        HUD.hideBuildingPanel(self)
    end
end

-- A tower's turret turns towards the point it aims at (in points).
function Building_:aimAt(point)
    local turret = self.sprites.turret
    if not turret then return end
    local c = self:center()
    if not c or not point then return end
    turret:setAngle(math.atan2(point.y - c.y, point.x - c.x))
end
