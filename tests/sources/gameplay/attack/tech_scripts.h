#pragma once

// The battle scripts' technologies, run after a test's own battle script (which gives `attack`, `targets` and
// `replaying`, and may give a global `note(line)` that hears the replayed technology records).
//
// A touch aims a technology, the finger lifted on a cell fires it there (a cancelled aim comes without a cell),
// using the attack's group of the type. A technology is a map object with its logic, aimed at the fixture's
// buildings in its reach; live its logic strikes through "inflictDamageToBuildingByUID", counted in `strikes`;
// every started one is in `techs`.

namespace attack_test {

constexpr const char* kTechScript = R"lua(
local note = note or function() end
techs, strikes, aimed = {}, 0, nil
local kinds = { [0] = "AirStrike", [2] = "Earthquake", [3] = "Fury" }
local function cellOf(p) return Vec2(math.floor(p.x + 0.5), math.floor(p.y + 0.5)) end

function useTech(techType, point) aimed = techType end
TechnologyHelper = {}
function TechnologyHelper.untouch(point, cell)
  if not aimed or cell.x < 0 then return end
  cell = cellOf(cell)
  assert(attack:techUse(0, attack:getTechGroupByType(0, aimed), cell))
  startTech(aimed, cell, true)
  aimed = nil
end
function startTech(techType, cell, live)
  if not live then note(string.format("startTech %d %d %d", techType, cell.x, cell.y)) end
  local object = createGameObject("tech" .. #techs)
  local logic = object["create" .. kinds[techType] .. "UpdateLogic"](object)
  logic:setLevel(0)
  logic:setPosition(cell)
  local range = logic:getRange()
  for _, uid in ipairs(targets) do
    local p = StarBaseHelper:getBuilding(uid):getPosition()
    if (p.x - cell.x) ^ 2 + (p.y - cell.y) ^ 2 < (range + 2) ^ 2 then logic:addTarget(uid) end
  end
  logic:start()
  techs[#techs + 1] = { logic = logic, type = techType, age = 0 }
end
function techFinish(uid) note(string.format("techFinish %d", uid)) end
function techAction(a, b, flag) note(string.format("techAction %d %d %d", a, b, flag and 1 or 0)) end
function techUpdateBuff(a, b, c) note(string.format("techUpdateBuff %d %d %d", a, b, c)) end

function inflictDamageToBuildingByUID(uid, amount)
  strikes = strikes + 1
  local b = StarBaseHelper:getBuilding(uid)
  if b then b:makeDamage(amount) end
end
)lua";

}  // namespace attack_test
