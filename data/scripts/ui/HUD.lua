-- The first screen: asks for the player's own base, steps the game every frame, keeps the counters current,
-- shows the panel of the tapped building (Upgrade, and "Finish: N cr" while an upgrade runs) and runs the attack
-- buttons.
require("scene/art")
require("ui/page_builder")

HUD = {}

local root = nil
local shown = {}
local panelBuilding = nil
local panelRefresh = 0

local kPanelRefreshSeconds = 0.25
local resourceNames = { [0] = "titan", [1] = "energy", [2] = "antimatter" }

local function child(path)
    return root and root:getChildByPath(path)
end

local function setText(path, text)
    if shown[path] == text then return end
    local element = child(path)
    if not element then return end
    local label = element:text()
    if not label then return end
    shown[path] = text
    label:change(text)
end

-- Shows or hides the element; one that is gone is skipped.
local function setVisible(path, visible)
    local element = child(path)
    if element then element:setVisible(visible) end
end

local function hasBase()
    return StarBaseHelper:getStarBase() ~= nil
end

-- The counters' figures as last logged.
local shownFigures = nil

function HUD.onCreate(screenSize, initType, text)
    Log.info("HUD created")
    Art.loadAll(true)
    shown = {}
    shownFigures = nil
    panelBuilding = nil
    root = PageBuilder.build(require("ui/HUD_page")(screenSize), screenSize)
    if not profile_isStarBaseRequesting() then
        requestOwnStarBase(false)
    end
    return root
end

-- A figure short enough for its counter's room: as it is, else in thousands ("12.3k"), millions or billions, rounded
-- down.
local kFigureUnits = { { 1e3, "k" }, { 1e6, "M" }, { 1e9, "G" } }

local function fitFigure(path, figure)
    local text = tostring(figure)
    local element = child(path)
    if not element then return text end
    local room = math.floor(element:getSize().x / (element:text():getFontSize() * 0.62))
    if #text <= room then return text end
    for _, unit in ipairs(kFigureUnits) do
        if math.abs(figure) < unit[1] then break end
        local value = figure / unit[1]
        local short = (string.gsub(string.format("%.1f", math.floor(value * 10) / 10), "%.0$", "")) .. unit[2]
        if #short <= room then return short end
        short = math.floor(value) .. unit[2]
        if #short <= room then return short end
    end
    return text
end

-- Counters: the player's titan, energy, crystals and experience, read in the own base; any other base (an attack)
-- is someone else's, so the counters keep the player's figures from home.
function HUD.refresh()
    if not root or not hasBase() or StarBaseHelper:getMode() ~= StarBase.modeOwn then return end
    local figures = { StarBaseHelper:getResource(resources.rtTitan), StarBaseHelper:getResource(resources.rtEnergy),
        StarBaseHelper:getCrystals(), StarBaseHelper:getExp() }
    for i = 1, 4 do
        if figures[i] == nil then return end
    end
    local text = table.concat(figures, " ")
    if text ~= shownFigures then
        shownFigures = text
        Log.info("HUD figures " .. text)
    end
    for i, name in ipairs({ "titan", "energy", "crystals", "exp" }) do
        local path = "top." .. name .. ".value"
        setText(path, fitFigure(path, figures[i]))
    end
end

function HUD.showBuildingPanel(building)
    panelBuilding = building
    local panel = child("panel")
    if not panel then return end
    panel:setVisible(true)
    HUD.refreshPanel()
    if panel:isVisible() == true then Log.info("panel shown: " .. tostring(shown["panel.title"])) end
end

function HUD.hideBuildingPanel(building)
    if building ~= nil and building ~= panelBuilding then return end
    panelBuilding = nil
    setVisible("panel", false)
end

-- Name and level, the price and time of the next level, the running upgrade and which buttons apply. A building
-- that is gone (its handle answers nil) closes the panel.
function HUD.refreshPanel()
    local building = panelBuilding
    if not root or not building or not building.api then return end
    local api = building.api
    local level, maxLevel, kind = api:getLevel(), api:getMaxLevel(), api:getBuildingType()
    if not level or not maxLevel or not kind then
        HUD.hideBuildingPanel(building)
        return
    end
    setText("panel.title", building.info.label .. " - level " .. level)
    if level >= maxLevel then
        setText("panel.price", "Highest level reached")
    else
        local cost = StarBaseHelper:getBuildingUpgradeCost(kind, level) or 0
        local resource = Building:getInfo_upgradeCostResource(kind, level)
        local seconds = StarBaseHelper:getBuildingUpgradeTime(kind, level)
        setText("panel.price", string.format("Next level: %d %s, %s", cost, resourceNames[resource] or "resources",
            Scene.formatTime(seconds)))
    end
    local upgrading = api:isUpgrading()
    if upgrading then
        setText("panel.state", "Upgrading: " .. Scene.formatTime(api:getUpgradeRemainedTime()) .. " left")
    elseif api:canUpgrade() then
        setText("panel.state", "Ready to upgrade")
    else
        setText("panel.state", "Cannot upgrade now")
    end
    setVisible("panel.upgrade", not upgrading and api:canUpgrade() == true)
    setVisible("panel.finish", upgrading == true and api:canFinishUpgrade() == true)
    if upgrading then
        setText("panel.finish.label", "Finish: " .. tostring(api:getNumCrystalsForFinishUpgrade() or 0) .. " cr")
    end
end

-- The camera's place in the log whenever it has settled somewhere new.
local lastCamera = nil
local cameraClock = 0
local kCameraLogSeconds = 0.5

local function logCamera(seconds)
    cameraClock = cameraClock + seconds
    if cameraClock < kCameraLogSeconds or not camera_getPos then return end
    cameraClock = 0
    local p = camera_getPos()
    if not p then return end
    local text = string.format("%d %d", math.floor(p.x + 0.5), math.floor(p.y + 0.5))
    if text ~= lastCamera then
        lastCamera = text
        Log.info("camera at " .. text)
    end
end

function HUD.onUpdate(seconds)
    gameUpdate(seconds)
    if StarBaseHelper:getStarBase() ~= nil then logCamera(seconds) end
    if Scene then Scene.update(seconds) end
    HUD.refresh()
    panelRefresh = panelRefresh + seconds
    if panelBuilding and panelRefresh >= kPanelRefreshSeconds then
        panelRefresh = 0
        HUD.refreshPanel()
    end
    if Battle then Battle.update(seconds) end
end

local function upgradeSelected()
    local building = panelBuilding
    if not building or not building.api or not building.api:canUpgrade() then return end
    if building.api:startUpgrade() then
        Log.info("upgrade started " .. building.kind .. " " .. tostring(building.uid))
        protocol_sendActionsForced()
    end
    building:follow()
    HUD.refreshPanel()
end

local function finishSelected()
    local building = panelBuilding
    if not building or not building.api or not building.api:canFinishUpgrade() then return end
    if building.api:finishUpgrade() then
        Log.info("upgrade finished " .. building.kind .. " " .. tostring(building.uid))
        protocol_sendActionsForced()
    end
    building:follow()
    HUD.refreshPanel()
end

-- The game server's word for the player (maintenance, the base under attack) until OK closes it.
function HUD.showNotice(title, text)
    setText("notice.title", title)
    setText("notice.text", text)
    setVisible("notice", true)
    Log.info("notice shown: " .. tostring(title) .. ": " .. tostring(text))
end

local function closeNotice()
    setVisible("notice", false)
end

local buttons = {
    ["panel.upgrade"] = upgradeSelected,
    ["panel.finish"] = finishSelected,
    ["attack"] = function() if Battle then Battle.requestAttack() end end,
    ["home"] = function() if Battle then Battle.giveUp() end end,
    ["result.close"] = function() if Battle then Battle.returnHome() end end,
    ["battle.units"] = function() if Battle then Battle.dropUnits() end end,
    ["battle.hero"] = function() if Battle then Battle.dropHero() end end,
    ["tips"] = function() showPopupFromLUA("scripts/ui/Tips.lua", 20000, false) end,
    ["notice.close"] = closeNotice,
}

function HUD.onButtonClicked(path)
    for suffix, action in pairs(buttons) do
        if path == suffix or string.sub(path, -string.len(suffix) - 1) == "." .. suffix then
            Log.info("button " .. suffix)
            action()
            return true
        end
    end
    return false
end

-- Battle state on the HUD: Attack and Tips in the own base, Return home and the battle line in an attack, none
-- of them while a base loads.
function HUD.setAttackMode(attacking)
    if not root then return end
    setVisible("attack", not attacking)
    setVisible("tips", not attacking)
    setVisible("home", attacking)
    setVisible("battle", attacking)
    if attacking then HUD.hideBuildingPanel(nil) end
end

function HUD.setLoading()
    if not root then return end
    for _, name in ipairs({ "attack", "tips", "home", "battle" }) do setVisible(name, false) end
    HUD.hideBuildingPanel(nil)
end

function HUD.setBattleStatus(text)
    setText("battle.status", text)
end

-- The result popup stands alone: the battle line and its Return home go.
function HUD.showResult(title, details)
    setText("result.title", title)
    setText("result.details", details)
    for _, name in ipairs({ "home", "battle" }) do setVisible(name, false) end
    setVisible("result", true)
end

function HUD.hideResult()
    setVisible("result", false)
end

function HUD.isResultShown()
    local result = child("result")
    return result ~= nil and result:isVisible() == true
end

-- The back key (Escape on a keyboard): closes the building panel; in an attack it is Return home, on the battle's
-- result popup too.
function UITools.exit()
    if panelBuilding then
        input_unselectObject()
        HUD.hideBuildingPanel(nil)
        Log.info("back: panel closed")
        return
    end
    if not Battle then return end
    if HUD.isResultShown() then
        Log.info("back: result closed")
        Battle.returnHome()
    elseif child("home") and child("home"):isVisible() == true then
        Log.info("back: giving up")
        Battle.giveUp()
    end
end

-- The page's other callbacks: nothing more to do for them.
function HUD.onTouchMap() end
function HUD.onFadeInDone() end
-- A new screen size (the window resized): the page is built again for it, with the texts it showed.
function HUD.onChangeRootSize()
    if not root then return end
    local screen = render_getScreenSize()
    PageBuilder.rebuild(root, require("ui/HUD_page")(screen), screen)
    local texts = shown
    shown = {}
    for path, text in pairs(texts) do setText(path, text) end
    HUD.refresh()
    Log.info(string.format("HUD laid out for %d x %d", screen.x, screen.y))
end

-- The part of the screen where the map takes a battle's taps: below the battle line, above Return home.
function HUD.mapArea()
    local band, home = child("battle"), child("home")
    if not band or not home then return nil end
    return { left = 0, top = band:getGlobalPositionLT().y + band:getSize().y, right = render_getScreenSize().x,
             bottom = home:getGlobalPositionLT().y }
end
function HUD.onCloseTopPopup() end
function HUD.onCustomPropEvent(path, propType, eventId, param) return false end

-- The HUD goes at the client's exit, which calls no game shutdown hook: the battle's own pictures go with it.
function HUD.onDestroy()
    Log.info("HUD destroyed")
    if Battle then Battle.clear() end
    if root then UIElement:remove(root) end
    root = nil
    panelBuilding = nil
end
