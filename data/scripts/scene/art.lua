-- The sample pictures (drawn by the build into textures/) and how scene objects name them.
Art = {}

Art.atlases = { "buildings", "scene", "hud" }
Art.font = "Bender"

-- Per building type: its label and, for towers, its turret and shot.
local buildingInfo = {
    headquarters = { label = "Headquarters" },
    dron_pod = { label = "Drone pod" },
    titan_mine = { label = "Titan mine" },
    energy_generator = { label = "Energy generator" },
    atomic_cavalry = { label = "Atomic cavalry" },
    titan_storage = { label = "Titan storage" },
    energy_storage = { label = "Energy storage" },
    shell_squadron = { label = "Shell squadron" },
    command_center = { label = "Command center" },
    star_port = { label = "Star port" },
    academy = { label = "Academy" },
    machine_shop = { label = "Machine shop" },
    heavy_vehicle_factory = { label = "Vehicle factory" },
    corporate_hq = { label = "Corporate HQ" },
    gattling_tower = { label = "Gatling tower", turret = "gattling", shot = "bullet" },
    rocket_launcher = { label = "Rocket launcher", turret = "rocket", shot = "rocket" },
    multi_rocket = { label = "Multi rocket", turret = "multi_rocket", shot = "rocket" },
    anti_aircraft_tower = { label = "Anti-air tower", turret = "anti_aircraft", shot = "bullet" },
    tesla_tower = { label = "Tesla tower", turret = "tesla", shot = "bolt" },
    plasma_tower = { label = "Plasma tower", turret = "plasma", shot = "plasma" },
    wall = { label = "Wall", quiet = true },
    tech_force_zeta = { label = "Tech force" },
    amplifying_tower = { label = "Amplifier", turret = "amplifying" },
    helipad = { label = "Helipad" },
    tech_facility = { label = "Tech facility" },
    hero_pad = { label = "Hero pad" },
}

-- The antimatter variants ("am_...") look like their plain type.
function Art.baseType(typeName)
    local plain = string.gsub(typeName or "", "^am_", "")
    return plain
end

function Art.building(typeName)
    return buildingInfo[Art.baseType(typeName)] or { label = typeName }
end

-- Levels 1-3, 4-6 and 7 on are the three bands.
function Art.levelBand(level)
    if level >= 7 then return 3 end
    if level >= 4 then return 2 end
    return 1
end

function Art.buildingPicture(typeName, level)
    local base = Art.baseType(typeName)
    if not buildingInfo[base] then base = "headquarters" end
    return "building_" .. base .. "_" .. Art.levelBand(level)
end

-- Garbage and decorations by the family of their type name.
function Art.mapItemPicture(typeName)
    local name = typeName or ""
    if string.find(name, "^forest") then return "garbage_tree" end
    if string.find(name, "^asteroid") then return "garbage_rock" end
    if string.find(name, "^flag") then return "decoration_flag" end
    if string.find(name, "^dec_") then return "decoration_statue" end
    return "garbage_scrap"
end

-- The picture geometry of a building: 160 x 160, its footprint diamond centred 113 from the top.
Art.buildingSide = 160
Art.buildingGround = 113

-- How far each shape stands above its footprint's centre, in picture points: its box's height (growing with the
-- level band) plus the half height of the box's top diamond.
local shapeTops = {
    block = { height = 34, grow = 14, width = 0.7 },
    dome = { height = 40, grow = 14, width = 0.75 },
    tower = { height = 14, grow = 6, width = 0.6 },
    wall = { height = 26, grow = 8, width = 0.9 },
    pad = { height = 0, grow = 0, width = 0.8 },
}
local shapes = {
    headquarters = "dome", command_center = "dome", corporate_hq = "dome",
    dron_pod = "pad", star_port = "pad", helipad = "pad", hero_pad = "pad",
    gattling_tower = "tower", rocket_launcher = "tower", multi_rocket = "tower", anti_aircraft_tower = "tower",
    tesla_tower = "tower", plasma_tower = "tower", amplifying_tower = "tower",
    wall = "wall",
}

function Art.pictureTop(typeName, level)
    local shape = shapeTops[shapes[Art.baseType(typeName)] or "block"]
    local halfDiamond = Art.buildingSide * shape.width * 0.578 / 2
    return shape.height + shape.grow * (Art.levelBand(level) - 1) + halfDiamond
end

function Art.loadAll(instantly)
    for _, atlas in ipairs(Art.atlases) do
        if instantly then
            if resource_loader_getResourceState(resource_loader.rtAtlas, atlas, "textures", file.stData)
                ~= resource_loader.rsLoaded then
                resource_loader_loadInstantly(resource_loader.rtAtlas, atlas, "textures", file.stData)
            end
        else
            resource_loader_wantLoaded(resource_loader.rtAtlas, atlas, "textures", file.stData)
        end
    end
end
