-- The HUD page: the counters along the top, the Attack button at the bottom right with Tips above it (both shown
-- once the own base stands), the battle's Return home at the bottom left, the building panel (hidden until a
-- building is tapped), the battle's result popup (hidden until a battle ends) and the server's notice (hidden until the
-- server has a word for the player).
-- A counter stays empty until the own base's figures are known: a page without a base shows no made-up zero.
local function counter(name, icon, x)
    return {
        name = name, x = x, y = 6, w = 150, h = 44,
        children = {
            { name = "icon", image = icon, x = 0, y = 2, w = 40, h = 40 },
            { name = "value", text = "", font = 22, x = 48, y = 0, w = 100, h = 44 },
        },
    }
end

local function button(name, picture, label, layout)
    local node = { name = name, button = picture, w = layout.w or 160, h = layout.h or 56 }
    for key, value in pairs(layout) do node[key] = value end
    node.children = { { name = "label", text = label, font = 22, center = true, w = "fill", h = "fill" } }
    return node
end

return {
    name = "HUDRoot", w = "fill", h = "fill",
    children = {
        {
            name = "top", image = "bar", w = "fill", h = 56, wall = true,
            -- The counters leave the top-left corner to the frame-rate line and fit an 800-point screen.
            children = {
                counter("titan", "icon_titan", 170),
                counter("energy", "icon_energy", 325),
                counter("crystals", "icon_crystals", 480),
                counter("exp", "icon_exp", 635),
            },
        },
        button("attack", "button_red", "Attack", { right = 16, bottom = 16, w = 170, h = 60, hidden = true }),
        button("tips", "button_blue", "Tips", { right = 16, bottom = 92, w = 170, h = 60, hidden = true }),
        button("home", "button_blue", "Return home", { x = 16, bottom = 40, w = 200, h = 60, hidden = true }),
        -- The battle line stands on a band of its own: the map's labels pass under it, as under the top bar.
        {
            name = "battle", image = "bar", wall = true, x = 0, y = 56, w = 572, h = 68, hidden = true,
            children = {
                { name = "status", text = "", font = 22, x = 12, y = 4, w = 300, h = 60 },
                button("units", "button_green", "Marines", { x = 312, y = 6, w = 120 }),
                button("hero", "button_gold", "Hero", { x = 442, y = 6, w = 120 }),
            },
        },
        {
            name = "panel", image = "panel", wall = true, centerX = true, bottom = 16, w = 460, h = 190,
            hidden = true,
            children = {
                { name = "title", text = "", font = 26, x = 18, y = 10, w = 424, h = 36 },
                { name = "price", text = "", font = 20, x = 18, y = 50, w = 424, h = 30 },
                { name = "state", text = "", font = 20, x = 18, y = 80, w = 424, h = 30 },
                button("upgrade", "button_green", "Upgrade", { x = 18, bottom = 14, w = 190 }),
                button("finish", "button_gold", "Finish", { right = 18, bottom = 14, w = 220 }),
            },
        },
        -- A word from the game server (maintenance, the base under attack), over everything else.
        {
            name = "notice", image = "panel", wall = true, centerX = true, y = 160, w = 480, h = 230, hidden = true,
            children = {
                { name = "title", text = "", font = 28, center = true, y = 18, w = "fill", h = 40 },
                { name = "text", text = "", font = 20, center = true, y = 66, w = "fill", h = 80 },
                button("close", "button_blue", "OK", { centerX = true, bottom = 18, w = 160 }),
            },
        },
        {
            name = "result", image = "panel", wall = true, centerX = true, y = 180, w = 420, h = 220, hidden = true,
            children = {
                { name = "title", text = "", font = 30, center = true, y = 20, w = "fill", h = 44 },
                { name = "details", text = "", font = 20, center = true, y = 70, w = "fill", h = 60 },
                button("close", "button_blue", "Return home", { centerX = true, bottom = 18, w = 220 }),
            },
        },
    },
}
