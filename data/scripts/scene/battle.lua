-- The attack: the Attack button asks the game server for a base to attack; in it taps drop marines (or the hero,
-- after the Hero button), the towers fire at them, units walk to the nearest building and hit it; when every
-- building is down, the time is up or the player gives up, the battle ends with the result popup and Return home
-- loads the own base again. The battle log goes to the server with the attack's finish.
Battle = {}

local kDamageMin, kDamageMax = 40, 70
local kHitSeconds = 0.6
local kUnitHealth = 100
local kHeroHealth = 100
local kTowerRange = 8
local kTowerDps = 20
local kShotSeconds = 0.35
-- What a tap spawns: a unit type, or this base plus a hero type.
local kHeroSpawnBase = 1000
-- A cell outside the fixture base's border where the test drops.
local kDropCell = Vec2(26, 44)
-- Room the drop point keeps from the edges of the map's free part of the screen (an eighth of its side, at least
-- this much); on its right, room for a row of taps.
local kDropMargin = 12
local kDropRowRoom = 80

local units_, towers, shots = {}, {}, {}
local attack = nil
local finishing = false
local secondsLeft = 0
local making = nil
-- The own base's scene stands: only then does Attack ask for a base.
local homeReady = false

local towerKinds = {
    gattling_tower = "createGatlingUpdateLogic",
    rocket_launcher = "createRocketLauncherUpdateLogic",
    multi_rocket = "createMultiRocketUpdateLogic",
    anti_aircraft_tower = "createAntiAirUpdateLogic",
    tesla_tower = "createTeslaUpdateLogic",
    plasma_tower = "createPlasmaUpdateLogic",
}

local function attacking()
    return StarBaseHelper:getStarBase() ~= nil and StarBaseHelper:getMode() == StarBase.modeAttack
end

-- Scene objects the battle makes (units, the hero) take the table being made.
function Battle.takeMade(kind, object)
    local made = making
    making = nil
    if made then made.object = object end
    return made
end

function Battle.isMaking() return making ~= nil end

-- A moving figure: a map object with one picture that follows its path every frame.
local Figure = setmetatable({}, { __index = MapObject })
Figure.__index = Figure

function Figure:getUnitCType() return 0 end
function Figure:getPriorityBuildingGroup() return 0 end
function Figure:onDestinationReached() self.arrived = true end
function Figure:onDestinationFailed() self.arrived = true end
function Figure:singleTapped() return false end
function Figure:isWalkable() return true end
function Figure:getInside(point) return false end

-- Where the figure is on its path, in points; nil once its path is gone (its handle answers nil).
function Figure:position()
    local cell = self.path and self.path:getPosition()
    return cell and cellToPos(cell)
end

function Figure:draw()
    local sprite = self.sprites.main
    local p = self:position()
    local size = sprite and sprite:getSize()
    if not p or not size then return end
    sprite:setPosition(Vec2(p.x - size.x / 2, p.y - size.y))
    sprite:setLayer(toGameLayer(math.floor(p.y) + 100))
    if self.health <= 0 then sprite:setColorARGB(0x80404040) end
end

function Figure:lose(points)
    self.health = self.health - points
    if self.health <= 0 then
        self.health = 0
        local logic = self:logic()
        if logic then logic:setState(UnitUpdateLogic.stateDead) end
    end
end

function Figure:receiveDamage(amount)
    if self.health <= 0 then return end
    local points = math.max(1, math.floor(amount + 0.5))
    if self.isHero then
        StarBaseHelper:hitHero(self.heroType, self.uid, math.max(0, self.health - points))
    else
        StarBaseHelper:hitUnit(self.uid, points)
    end
    self:lose(points)
end

function Figure:logic()
    if self.isHero then return self.heroLogic and self.heroLogic:getUnitUpdateLogic() end
    return self.unitLogic
end

-- A building's health; none once it is gone (its handle answers nil).
local function healthOf(building)
    return building and building.api and building.api:getHealth() or 0
end

-- The nearest standing building that is not a wall, and the cell beside it on the figure's side.
local function nearestTarget(from)
    local best, bestDistance
    for _, building in pairs(Scene.byUid) do
        local api = building.api
        local p, size = api and api:getPosition(), building:footprint()
        if p and size and building.kind ~= "wall" and healthOf(building) > 0 then
            local d = math.abs(p.x + size / 2 - from.x) + math.abs(p.y + size / 2 - from.y)
            if not best or d < bestDistance then best, bestDistance = building, d end
        end
    end
    return best
end

function Figure:seek()
    local at = self.path and self.path:getPosition()
    if not at then return end
    self.target, self.arrived = nearestTarget(at), false
    if not self.target then return end
    local p, size = self.target.api:getPosition(), self.target:footprint()
    if not p or not size then return end
    local goal = Vec2(math.max(p.x - 1, math.min(math.floor(at.x + 0.5), p.x + size)),
        math.max(p.y - 1, math.min(math.floor(at.y + 0.5), p.y + size)))
    if not self.path:gotoPos(goal) and self.path:isFinished() then self.arrived = true end
end

function Figure:step(dt)
    self:draw()
    if self.health <= 0 then return end
    if healthOf(self.target) <= 0 then
        self:seek()
    elseif self.arrived then
        self.wait = self.wait - dt
        if self.wait <= 0 then
            self.target.api:makeDamage(math.random(kDamageMin, kDamageMax))
            self.wait = kHitSeconds
            Battle.shot("shot_bullet", self:position(), self.target:center())
        end
    end
end

local function place(figure, kind, cell, picture)
    making = figure
    local object = createGameObject(kind)
    making = nil
    local position = object and object:getGamePosition()
    if not position then return nil end
    position:setSize(1)
    position:setPosition(cell)
    figure:setSprite("main", picture, toGameLayer(100))
    return object
end

-- Called by the input manager for a tap in the battle.
function spawnUnit(unitType, cell, released)
    local uid = StarBaseHelper:spawnUnitAll(unitType, cell)
    if uid < 0 then return end
    local unit = MapObject.new(Figure, "unit", nil)
    unit.uid, unit.health, unit.wait = uid, kUnitHealth, 0
    local object = place(unit, "unit", cell, unitType == units.utHelicopter and "unit_air" or "unit_ground")
    if not object then return end
    unit.path = createPath(cell, 2, 1, pathFinder.kDefaulWalker, object)
    if not unit.path then return end
    unit.path:setUnitID(uid)
    unit.unitLogic = object:createUnitUpdateLogic(unit.path)
    if not unit.unitLogic then return end
    unit.unitLogic:setUID(uid)
    unit.unitLogic:setIsEnemy(true)
    units_[#units_ + 1] = unit
    unit:draw()
    Log.info("unit dropped " .. uid)
end

function spawnSpecialUnit(armyType, group, cell) end

function spawnHero(heroType, level, cell)
    local hero = MapObject.new(Figure, "hero", nil)
    hero.isHero, hero.heroType, hero.uid, hero.health, hero.wait = true, heroType, -1000 - heroType, kHeroHealth, 0
    local object = place(hero, "hero", cell, "hero")
    if not object then return end
    hero.path = createPath(cell, 1, 1, pathFinder.kHero, object)
    if not hero.path then return end
    hero.path:setUnitID(hero.uid)
    hero.heroLogic = object:createHeroUpdateLogic(hero.path)
    if not hero.heroLogic then return end
    hero.heroLogic:setHeroType(heroType)
    local logic = hero.heroLogic:getUnitUpdateLogic()
    if not logic then return end
    logic:setUID(hero.uid)
    logic:setIsEnemy(true)
    units_[#units_ + 1] = hero
    hero:draw()
    Battle.dropUnits()
end

function spawnUnitWrongPlace() Log.info("drop refused: too close to the base") end
function spawnUnitWrongState() end
function spawnUnitEmptyUnitGroups() Log.info("no units left to drop") end

-- A short-lived picture flying from one point to another.
function Battle.shot(picture, from, to)
    if not from or not to then return end
    local sprite = tools_createSprite(picture, maxGameLayer() - 40, Vec2(from.x, from.y))
    if sprite then shots[#shots + 1] = { sprite = sprite, from = from, to = to, time = 0 } end
end

-- The towers' logics call these on their buildings' scene tables when they fire.
local function towerFired(building, targetRef)
    if not building.hasFired then
        building.hasFired = true
        Log.info("tower fired: " .. building.kind)
    end
    local target = type(targetRef) == "table" and targetRef or nil
    if not target or not target.position then
        Battle.shot("shot_" .. (building.info.shot or "bolt"), building:center(), building:center())
        return
    end
    local to = target:position()
    building:aimAt(to)
    Battle.shot("shot_" .. (building.info.shot or "bullet"), building:center(), to)
end

function Building_:startHitAnimation(target) towerFired(self, target) end
function Building_:spawnBulletEffects(time, target) towerFired(self, target) end
function Building_:startedAttack() towerFired(self, nil) end
function Building_:startShootFx() end
function Building_:prepareForAttack()
    if not self.logic then return end
    self.logic:setPrepareForAttackState(1)
    self.logic:setPrepareForAttackState(2)
end
function Building_:setupIdleState()
    if not self.logic then return end
    self.logic:setPrepareForAttackState(1)
    self.logic:setPrepareForAttackState(0)
end

-- Every tower of the attacked base gets its kind's logic, the other buildings plain building logics; one whose map
-- object is gone (its handle answers nil) takes no part.
local function armTower(uid, building, create)
    local logic = building.object[create](building.object)
    if not logic then return end
    logic:setGameAPIUID(uid)
    logic:setAttackRange(kTowerRange)
    logic:setDPS(kTowerDps)
    logic:setAttackCycleTime(0.5)
    if building.kind == "anti_aircraft_tower" then logic:setTargetType(units.ttAir) end
    if building.kind == "plasma_tower" then logic:setAppeared(true) end
    building.logic = logic
    towers[#towers + 1] = building
end

local function armTowers()
    towers = {}
    for uid, building in pairs(Scene.byUid) do
        local create = towerKinds[Art.baseType(building.kind)]
        if create then
            armTower(uid, building, create)
        elseif building.kind ~= "wall" then
            local logic = building.object:createBuildingUpdateLogic()
            if logic then logic:setBuildingUID(uid) end
        end
    end
end

-- The drop point on the screen: where the camera's place would put it outside the map's free part of the screen
-- (under the battle line or Return home, or off the screen), the camera moves by as little as brings it in.
local function showDropPoint()
    local drop = camera_convertWorldToScreen(cellToPos(kDropCell))
    local area = HUD.mapArea()
    if not drop or not area then return drop end
    local marginX = math.max(kDropMargin, (area.right - area.left) / 8)
    local marginY = math.max(kDropMargin, (area.bottom - area.top) / 8)
    local x = math.max(area.left + marginX, math.min(drop.x, area.right - math.max(marginX, kDropRowRoom)))
    local y = math.max(area.top + marginY, math.min(drop.y, area.bottom - marginY))
    if math.abs(x - drop.x) < 0.5 and math.abs(y - drop.y) < 0.5 then return drop end
    local camera = camera_getPos()
    camera_setPos(camera.x + drop.x - x, camera.y + drop.y - y, camerahlx.aForce)
    return camera_convertWorldToScreen(cellToPos(kDropCell))
end

function Battle.onSceneLoaded()
    units_, towers, shots, finishing = {}, {}, {}, false
    HUD.hideResult()
    HUD.setAttackMode(attacking())
    homeReady = not attacking()
    if not attacking() then
        attack = nil
        return
    end
    attack = StarBaseHelper:getAttackInfoPtr()
    if not attack then return end
    if attack:getStatus() == AttackInfo.sInited then attack:startPreview() end
    armTowers()
    Battle.dropUnits()
    local drop = showDropPoint()
    if drop then
        Log.info(string.format("drop point at %d %d", math.floor(drop.x + 0.5), math.floor(drop.y + 0.5)))
    end
    Log.info("attack loaded: " .. tostring(attack:getNumUnitGroups(units.atOwn)) .. " unit groups")
end

function Battle.dropUnits()
    input_setSpawnType(units.utMarine)
    HUD.setBattleStatus("Tap the map to drop marines")
end

function Battle.dropHero()
    input_setSpawnType(kHeroSpawnBase + 0)
    HUD.setBattleStatus("Tap the map to land the hero")
end

-- The battle's resources: nothing more to load, the loader reports its end at once.
function Battle.onLoadingAttackStart()
    resourceLoader_startAsync()
end

function Battle.update(seconds)
    for i = #shots, 1, -1 do
        local shot = shots[i]
        shot.time = shot.time + seconds
        local k = math.min(1, shot.time / kShotSeconds)
        local size = shot.sprite:getSize()
        if size then
            shot.sprite:setPosition(Vec2(shot.from.x + (shot.to.x - shot.from.x) * k - size.x / 2,
                shot.from.y + (shot.to.y - shot.from.y) * k - size.y / 2))
        end
        -- A shot whose picture is gone lands at once.
        if k >= 1 or not size then
            tools_destroySprite(shot.sprite)
            table.remove(shots, i)
        end
    end
    if not attack or not attacking() then return end
    local status = attack:getStatus()
    if status ~= AttackInfo.sBattle then return end
    for _, tower in ipairs(towers) do
        if not tower.down and healthOf(tower) <= 0 then
            tower.down = true
            tower.logic:setDestroyed()
        end
    end
    for _, unit in ipairs(units_) do unit:step(seconds) end
    for _, building in pairs(Scene.byUid) do
        local main = building.sprites.main
        if main and healthOf(building) <= 0 then main:setColorARGB(0xff404040) end
    end
    local percent = attack:getDestroyedPercent()
    if not percent then return end
    HUD.setBattleStatus(string.format("Destroyed %d%%  %ds", percent, math.floor(secondsLeft)))
    if percent >= 100 and not finishing then Battle.finish("destroyed") end
end

function Battle.onTimer(seconds) secondsLeft = seconds or 0 end

function Battle.finish(reason)
    if finishing or not attack or attack:getStatus() ~= AttackInfo.sBattle then return end
    finishing = true
    Log.info("battle finishing: " .. reason)
    StarBaseHelper:finishBattle(reason)
end

function onAttackStatusChanged()
    if not attack or not attacking() then return end
    local status = attack:getStatus()
    Log.info("attack status " .. tostring(status))
    if status == AttackInfo.sBattle then
        HUD.setBattleStatus("Battle!")
        Log.info("battle started")
    end
    if status == AttackInfo.sFinished then
        local percent = attack:getDestroyedPercent() or 0
        HUD.showResult(percent >= 50 and "Victory" or "Defeat",
            string.format("Destroyed %d%%\nTitan %d, energy %d", percent,
                attack:getLootedResource(resources.rtTitan) or 0, attack:getLootedResource(resources.rtEnergy) or 0))
        Log.info("battle result shown")
    end
end

function Battle.requestAttack()
    if not homeReady or attacking() then return end
    homeReady = false
    HUD.setLoading()
    Log.info("attack requested")
    gameShutdown()
    requestStarBaseForAttack("", false)
end

-- The battle's teardown, whenever its scene goes (home, another base) or the HUD that shows it (the client's exit):
-- the shots in flight are the battle's own pictures.
function Battle.clear()
    for _, shot in ipairs(shots) do tools_destroySprite(shot.sprite) end
    shots, units_, towers, attack, finishing = {}, {}, {}, nil, false
end

local function goHome()
    HUD.hideResult()
    HUD.setLoading()
    Log.info("returning home")
    gameShutdown()
    requestOwnStarBase(false)
end

-- Return home in an attack: before the first drop it goes home; in the battle it gives up, and the result popup
-- shows; while the battle begins or ends it waits for that.
function Battle.giveUp()
    if not attack then return end
    local status = attack:getStatus()
    if status == AttackInfo.sBattle then
        Battle.finish("surrender")
    elseif status == AttackInfo.sInited or status == AttackInfo.sPreview then
        goHome()
    end
end

-- Return home on the result popup: home, once.
function Battle.returnHome()
    if not attack or attack:getStatus() ~= AttackInfo.sFinished or not HUD.isResultShown() then return end
    goHome()
end
