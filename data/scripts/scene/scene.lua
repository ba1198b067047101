-- The scene objects of the loaded base: which script class each map object gets, the buildings by UID for the
-- model's events, and the per-frame step that keeps them in line with their models.
require("scene/art")
require("scene/building")
require("scene/map_item")

Scene = { byUid = {} }

function Scene.create(kind, object)
    if Scene.isItem(kind) then return MapItem.create(kind, object) end
    return Building_.create(kind, object)
end

-- Garbage and decoration type names; everything else the model places is a building.
function Scene.isItem(kind)
    return string.find(kind, "^asteroid") or string.find(kind, "^satellite") or string.find(kind, "^ship")
        or string.find(kind, "^forest") or string.find(kind, "^phantom") or string.find(kind, "^old_")
        or string.find(kind, "^flag_") or string.find(kind, "^dec_") or kind == "titan_wagon"
        or kind == "radio_module"
end

function Scene.remember(object) Scene.byUid[object.uid] = object end

function Scene.forget(object)
    if Scene.byUid[object.uid] == object then Scene.byUid[object.uid] = nil end
end

function Scene.get(uid) return Scene.byUid[uid] end

function Scene.update(seconds)
    for _, object in pairs(Scene.byUid) do
        if object.follow then object:follow() end
    end
end

function Scene.clear() Scene.byUid = {} end

-- A time a handle that is gone answered (nil) shows as none.
function Scene.formatTime(seconds)
    local s = math.max(0, math.floor((seconds or 0) + 0.5))
    local h = math.floor(s / 3600)
    local m = math.floor((s % 3600) / 60)
    if h > 0 then return string.format("%dh %02dm", h, m) end
    return string.format("%dm %02ds", m, s % 60)
end
