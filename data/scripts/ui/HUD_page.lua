-- The HUD page for a screen size: the counters along the top, the Attack button at the bottom right with Tips above
-- it (both shown once the own base stands), the battle's Return home at the bottom left, the building panel (hidden
-- until a building is tapped), the battle's result popup (hidden until a battle ends) and the server's notice (hidden
-- until the server has a word for the player).
-- A counter stays empty until the own base's figures are known: a page without a base shows no made-up zero.
-- Measures are those of a 640 x 480 screen and up, scaled down for a smaller one (to 0.6 at 320 x 240); on a screen
-- narrower than the page's parts they narrow to fit, so nothing lies off the screen.
require("ui/page_builder")

local scale = PageBuilder.scale
local font = PageBuilder.font

-- The frame-rate line at the top left: the corner the counters leave to it, and where its text ends.
local kFrameRateCorner = 170
local kFrameRateEnd = 150

-- The counters: in one row right of the frame-rate line; on a screen without room for that, in two rows of two right
-- of it; on one without room for that either, in one row from the left edge. Answers them and the bar's height.
local function counters(screen, k)
    local icon = scale(40, k)
    local gap = scale(8, k)
    local size = font(22, k)
    -- A counter's figure needs room for four characters ("140k"), as HUD.lua measures them.
    local narrowest = icon + gap + math.ceil(size * 0.62 * 4) + 7
    local right = screen.x - 4
    local left, perRow = kFrameRateCorner, 4
    if left + 4 * narrowest > right then
        if kFrameRateEnd + 4 * narrowest <= right then
            left = kFrameRateEnd
        elseif kFrameRateEnd + 2 * narrowest <= right then
            left, perRow = kFrameRateEnd, 2
        else
            left = math.max(4, right - 4 * narrowest)
        end
    end
    local step = math.max(narrowest, math.min(scale(155, k), math.floor((right - left) / perRow)))
    local top = scale(6, k)
    local height = perRow == 4 and scale(44, k) or icon + 2
    local nodes = {}
    for i, name in ipairs({ "titan", "energy", "crystals", "exp" }) do
        local column, row = (i - 1) % perRow, math.floor((i - 1) / perRow)
        nodes[i] = {
            name = name, x = left + column * step, y = top + row * height, w = step - 5, h = height,
            children = {
                { name = "icon", image = "icon_" .. name, x = 0, y = math.floor((height - icon) / 2), w = icon,
                  h = icon },
                { name = "value", text = "", font = size, single = true, x = icon + gap, y = 0,
                  w = step - 7 - icon - gap, h = height },
            },
        }
    end
    return nodes, 2 * top + (perRow == 4 and 1 or 2) * height
end

local function button(name, picture, label, layout, k)
    local node = { name = name, button = picture, w = layout.w or scale(160, k), h = layout.h or scale(56, k) }
    for key, value in pairs(layout) do node[key] = value end
    node.children = { { name = "label", text = label, font = font(22, k), single = true, center = true, w = "fill",
                        h = "fill" } }
    return node
end

-- A popup's box: its own width and height where the screen has room, else the screen less the margins; at its own
-- top, or higher to stay whole on the screen.
local function box(screen, k, width, height, top, margin)
    local w = math.min(scale(width, k), screen.x - 2 * margin)
    local h = math.min(scale(height, k), screen.y - 2 * margin)
    return w, h, math.max(margin, math.min(scale(top, k), math.floor((screen.y - h) / 2)))
end

return function(screen)
    local k = PageBuilder.screenScale(screen)
    local margin = scale(16, k)
    local counterNodes, barHeight = counters(screen, k)
    local columnWidth = scale(170, k)
    local buttonHeight = scale(60, k)

    -- The battle line: the status, then Marines and Hero; on a screen narrower than the band, the status takes what
    -- the buttons leave.
    local bandWidth = math.min(screen.x, scale(572, k))
    local bandHeight = scale(68, k)
    local lineButton = scale(120, k)
    local lineGap = scale(10, k)
    local statusLeft = scale(12, k)
    local heroLeft = bandWidth - lineGap - lineButton
    local unitsLeft = heroLeft - lineGap - lineButton

    -- The building panel: in the middle of the bottom, or left of the Attack column where the middle would reach it;
    -- there the price may take two lines.
    local panelWidth = scale(460, k)
    local priceHeight = scale(30, k)
    local panel = { name = "panel", image = "panel", wall = true, hidden = true, bottom = scale(16, k) }
    if (screen.x + panelWidth) / 2 > screen.x - columnWidth - 2 * margin then
        panelWidth = math.min(panelWidth, screen.x - columnWidth - 3 * margin)
        priceHeight = 2 * priceHeight
        panel.x = margin
        -- Along the bottom it would cover the build label.
        panel.bottom = scale(40, k)
    else
        panel.centerX = true
    end
    local inner = panelWidth - 2 * scale(18, k)
    -- Upgrade and Finish side by side; where the panel has no room for both, each spans it (the panel never shows
    -- both: Upgrade before an upgrade, Finish while one runs).
    local upgradeWidth, finishWidth = scale(190, k), scale(220, k)
    if upgradeWidth + finishWidth + scale(10, k) > inner then upgradeWidth, finishWidth = inner, inner end
    -- The title's font leaves room for a name and level of some 24 characters.
    local titleFont = math.max(12, math.min(font(26, k), math.floor(inner / (24 * 0.6))))
    local stateTop = scale(50, k) + priceHeight
    panel.w, panel.h = panelWidth, stateTop + scale(110, k)
    panel.children = {
        { name = "title", text = "", font = titleFont, single = true, x = scale(18, k), y = scale(10, k), w = inner,
          h = scale(36, k) },
        { name = "price", text = "", font = font(20, k), x = scale(18, k), y = scale(50, k), w = inner,
          h = priceHeight },
        { name = "state", text = "", font = font(20, k), single = true, x = scale(18, k), y = stateTop, w = inner,
          h = scale(30, k) },
        button("upgrade", "button_green", "Upgrade", { x = scale(18, k), bottom = scale(14, k), w = upgradeWidth }, k),
        button("finish", "button_gold", "Finish", { right = scale(18, k), bottom = scale(14, k), w = finishWidth }, k),
    }

    local noticeWidth, noticeHeight, noticeTop = box(screen, k, 480, 230, 160, margin)
    local resultWidth, resultHeight, resultTop = box(screen, k, 420, 220, 180, margin)

    return {
        name = "HUDRoot", w = "fill", h = "fill",
        children = {
            {
                name = "top", image = "bar", w = "fill", h = barHeight, wall = true,
                children = counterNodes,
            },
            button("attack", "button_red", "Attack",
                { right = margin, bottom = margin, w = columnWidth, h = buttonHeight, hidden = true }, k),
            button("tips", "button_blue", "Tips",
                { right = margin, bottom = scale(92, k), w = columnWidth, h = buttonHeight, hidden = true }, k),
            button("home", "button_blue", "Return home",
                { x = margin, bottom = scale(40, k), w = scale(200, k), h = buttonHeight, hidden = true }, k),
            -- The battle line stands on a band of its own: the map's labels pass under it, as under the top bar.
            {
                name = "battle", image = "bar", wall = true, x = 0, y = barHeight, w = bandWidth, h = bandHeight,
                hidden = true,
                children = {
                    { name = "status", text = "", font = font(22, k), x = statusLeft, y = scale(4, k),
                      w = unitsLeft - statusLeft, h = bandHeight - 2 * scale(4, k) },
                    button("units", "button_green", "Marines", { x = unitsLeft, y = scale(6, k), w = lineButton }, k),
                    button("hero", "button_gold", "Hero", { x = heroLeft, y = scale(6, k), w = lineButton }, k),
                },
            },
            panel,
            -- A word from the game server (maintenance, the base under attack), over everything else.
            {
                name = "notice", image = "panel", wall = true, centerX = true, y = noticeTop, w = noticeWidth,
                h = noticeHeight, hidden = true,
                children = {
                    { name = "title", text = "", font = font(28, k), single = true, center = true, y = scale(18, k),
                      w = "fill", h = scale(40, k) },
                    { name = "text", text = "", font = font(20, k), center = true, y = scale(66, k), w = "fill",
                      h = scale(80, k) },
                    button("close", "button_blue", "OK", { centerX = true, bottom = scale(18, k) }, k),
                },
            },
            {
                name = "result", image = "panel", wall = true, centerX = true, y = resultTop, w = resultWidth,
                h = resultHeight, hidden = true,
                children = {
                    { name = "title", text = "", font = font(30, k), single = true, center = true, y = scale(20, k),
                      w = "fill", h = scale(44, k) },
                    { name = "details", text = "", font = font(20, k), center = true, y = scale(70, k), w = "fill",
                      h = scale(60, k) },
                    button("close", "button_blue", "Return home",
                        { centerX = true, bottom = scale(18, k), w = scale(220, k) }, k),
                },
            },
        },
    }
end
