// The battle's script surface in the quillmoor program: a monster running its exported tree, a
// unit walking into a saw blade's trigger with its material effects, the towers reporting to their
// tables, the after-image settings, a spinning bullet, a falling body's contacts, the queries and
// the physics calls of CGameUtil, all made from the game's scripts.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The order of the nodes shows in the output. The script's own Idle call in start is first in the
// monster's call list, then the sequence adds checkDistance, idleBehaviour and attack2Behaviour.
// SetSkillCD and RandomAtkIndex leave no entry there, so the script reads their effect from the
// monster's members later. The braces make Attack2 take its index from mRandomAtkIndex. As the
// script presets that to 1 and the pick from 1 to 2 avoids the present value, the attack gets 2 on
// every run. main_tree_to_execute must name the ID of the BehaviorTree.
const char* const kTree = R"(
<root main_tree_to_execute="Slime">
  <BehaviorTree ID="Slime">
    <Sequence>
      <CheckDistance/>
      <Idle/>
      <SetSkillCD index="1"/>
      <RandomAtkIndex leftIndex="1" rightIndex="2"/>
      <Attack2 index="{mRandomAtkIndex}"/>
    </Sequence>
  </BehaviorTree>
</root>
)";

// What holds at once is printed from start or from callbacks; what needs frames to pass (the
// tree's calls, the rim light's fade, the bullet's turn, the ball at rest) is printed by update
// when its counter is exactly 12, so once. Objects that update reads must be kept on self in
// start. The saw's field is written saw["end"] because end is a Lua keyword. Towers get their
// settings before Init, since Init is given the table whose callback reports them. The raw string
// ends at the first closing parenthesis followed directly by a double quote, so the Lua code must
// not contain that pair.
const char* const kScript = R"(
luaMain = {}
local function say(fmt, ...) print("battle: " .. string.format(fmt, ...)) end
local function child(parent, name)
  local go = Engine.GameObject.New(name)
  go.transform:setParent(parent.transform, false)
  return go
end

function luaMain:start()
  -- A monster whose tree calls its table.
  local slime = { calls = {} }
  for _, name in ipairs({ "checkDistance", "idleBehaviour", "attack2Behaviour" }) do
    slime[name] = function(t, ...)
      t.calls[#t.calls + 1] = table.concat({ name, ... }, ",")
      if name == "checkDistance" then return 1.25 end
      return 1
    end
  end
  local config = CMonsterConfigData.New()
  config.mId, config.mBehaviourTreeName, config.mAtkRange, config.mPatrolRange = 7, "slime", 2.5, 4
  config.mIdleWeight1, config.mPatrolWeight2, config.mTrackWeight3 = 1, 2, 3
  local monster = Engine.GameObject.New("Slime"):addComponent("CMonsterUnit")
  monster:_set_mRandomAtkIndex(1)
  monster:Init(slime, config)
  self.monster, self.slime = monster, slime
  say("monster tree %s %s", tostring(monster.hasTree), monster.treeFile:match("[^/]+$"))
  say("monster config %d %.2f %.2f %d %d %d", config.mId, monster.mAttackDis, monster.mPatrolDis,
      monster.mIdleWeight1, monster.mPatrolWeight2, monster.mTrackWeight3)
  say("monster direct idle %d hp %.1f cd %.1f", monster:Idle(), monster:GetCurHPRatio(), monster:GetAttackCD())

  -- A unit walking into a saw blade's trigger; its renderer carries the effects.
  local hero = Engine.GameObject.New("Hero")
  hero.transform.position = Vector3.New(-3, 1, 0)
  self.controller = hero:addComponent("CharacterController")
  local unit = hero:addComponent("CUnitComponent")
  unit.mRenderer = hero:addComponent("MeshRenderer")
  unit.mRenderer.material = Engine.Material.New("Unlit/Color")
  self.heroTable = {
    onTriggerEnter = function(t, other, go) say("hero trigger enter %s %s", other.gameObject.name, go.name) end,
    onControllerColliderHit = function(t, hit) say("hero hit %s", hit.gameObject.name) end,
  }
  unit:Init(self.heroTable)
  unit:SetRimLight(2, 0.5)
  unit:AddDebuffInfo(Color.New(1, 0, 0, 1), 0.75, 1, 2)
  unit:SetAlpha(0.5)
  local m = unit.mRenderer.material
  say("unit material %.2f %.2f %.2f %.2f", m:getFloat("_Rimpower"), m:getFloat("_Debuffpower"),
      m:getColor("_DebuffColor").r, m:getFloat("_AlphaValue"))
  self.unit = unit

  local trap = Engine.GameObject.New("SawTrap")
  trap:addComponent("BoxCollider")
  local saw = trap:addComponent("CTrapJuChi")
  local head, finish, blade = child(trap, "head"), child(trap, "end"), child(trap, "juchi")
  finish.transform.localPosition = Vector3.New(0, 0, 10)
  blade.transform.localPosition = Vector3.New(0, 1, 2)
  local bladeBox = blade:addComponent("BoxCollider")
  bladeBox.isTrigger = true
  bladeBox.size = Vector3.New(8, 2, 0.5)
  blade:addComponent("CUnitComponent")
  child(blade, "spin") child(blade, "back") child(blade, "front")
  saw.head, saw["end"], saw.juchi = head.transform, finish.transform, blade.transform
  saw.width, saw.height, saw.speed, saw.dir = 1, 5, 0, Vector3.New(0, 0, 1)
  saw:Init({ onTriggerEnter = function(t, other, go) say("saw trigger enter %s %s", other.gameObject.name, go.name) end })
  say("saw %d %d %s %s", saw.width, saw.height, saw["end"].gameObject.name, tostring(saw.dir.z))

  -- Towers report their settings to their tables.
  local laser = Engine.GameObject.New("Laser"):addComponent("CTrapJiGuangTa")
  laser:SetJiGuangTaInfo(1.5)
  laser:Init({ setJiGuangTaInfo = function(t, delay) say("laser delay %.2f %.2f", delay, laser.delay) end })
  local magic = Engine.GameObject.New("Magic"):addComponent("CTrapMoFaTa")
  magic.delay = 0.25
  magic:Init({ setMoFaTaInfo = function(t, delay) say("magic delay %.2f", delay) end })
  local tower = Engine.GameObject.New("Flame")
  local flame = tower:addComponent("CTrapPenHuoTa")
  local nozzles = {}
  for _, side in ipairs({ "left", "right", "top", "bottom" }) do
    local nozzle = child(tower, side)
    nozzles[side] = nozzle
    flame[side .. "Nozzle"] = child(nozzle, side .. "Flame"):addComponent("CUnitComponent")
  end
  flame:SetPenHuoTaInfo(1, 0.5, 2, 0.6, 1, 0.7, 0, 0.8)
  flame:Init({ setPenHuoTaInfo = function(t, ...)
      local values = {}
      for i, v in ipairs({ ... }) do values[i] = string.format("%g", v) end
      say("flame info %s", table.concat(values, ","))
    end })
  say("flame shown %s %s %s %s %d %.2f", tostring(nozzles.left.activeSelf), tostring(nozzles.right.activeSelf),
      tostring(nozzles.top.activeSelf), tostring(nozzles.bottom.activeSelf), flame.rightValid, flame.bottomDelay)

  -- Effects.
  local ghost = Engine.GameObject.New("Ghost")
  local after = ghost:addComponent("CAfterimage")
  say("afterimage %s %.2f %.2f", tostring(after.isValid), after.interval, after.lifeCycle)
  after.isValid, after.interval, after.lifeCycle = true, 0.05, 1
  say("afterimage %s %.2f %.2f", tostring(after.isValid), after.interval, after.lifeCycle)
  self.bullet = Engine.GameObject.New("Bullet")
  self.bullet:addComponent("CBulletRotate")
  say("bullet %s", tostring(self.bullet:getComponent("CBulletRotate")))

  -- A ball with a rigid body falls onto a floor whose contacts reach its unit's table; queries
  -- find the floor, a capsule and a convex mesh.
  local floor = Engine.GameObject.New("Floor")
  floor.transform.position = Vector3.New(20, 0, 0)
  floor:addComponent("BoxCollider").size = Vector3.New(10, 1, 10)
  local ball = Engine.GameObject.New("Ball")
  ball.transform.position = Vector3.New(20, 1.2, 0)
  ball:addComponent("SphereCollider").radius = 0.5
  self.body = ball:addComponent("Rigidbody")
  self.body.mass = 2
  self.body:addForce(Vector3.New(0, -10, 0))
  ball:addComponent("CUnitComponent"):Init({
    onCollisionEnter = function(t, collision)
      local contact = collision:getContact(0)
      say("ball collision %s %d %.0f %s", collision.gameObject.name, collision.contactCount, contact.normal.y,
          contact.otherCollider.gameObject.name)
    end,
  })
  local pillar = Engine.GameObject.New("Pillar")
  pillar.transform.position = Vector3.New(30, 0, 0)
  local capsule = pillar:addComponent("CapsuleCollider")
  capsule.radius, capsule.height, capsule.direction = 0.5, 3, 1
  local rock = Engine.GameObject.New("Rock")
  rock.transform.position = Vector3.New(40, 0, 0)
  local mesh = rock:addComponent("MeshCollider")
  mesh.convex = true
  mesh:setMesh({ Vector3.New(-1, -1, -1), Vector3.New(1, -1, -1), Vector3.New(0, 1, -1), Vector3.New(0, 0, 1) },
               { 0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3 })
  local hit, record = Engine.Physics.raycast(Vector3.New(23, 5, 0), Vector3.New(0, -1, 0))
  say("raycast %s %s %.1f", tostring(hit), record.gameObject.name, record.point.y)
  local found = {}
  for _, h in ipairs(Engine.Physics.raycastAll(Vector3.New(25, 0, 0), Vector3.New(1, 0, 0), 20)) do
    found[#found + 1] = h.collider.gameObject.name
  end
  table.sort(found)
  say("raycast all %s", table.concat(found, ","))

  -- Layers and vectors.
  say("layers %d", CGameUtil.MergeLayer({ 0, 5, 37 }))
  local r = CGameUtil.Reflect(Vector3.New(1, -1, 0), Vector3.New(0, 1, 0))
  say("reflect %.1f %.1f %.1f", r.x, r.y, r.z)
  CGameUtil.SetLayerCollision(8, 9, true)
  say("ignored %s", tostring(Engine.Physics.getIgnoreLayerCollision(8, 9)))
  CGameUtil.SetLayerCollision(8, 9, false)
  say("ignored %s", tostring(Engine.Physics.getIgnoreLayerCollision(8, 9)))
  self.frame = 0
end

function luaMain:update()
  self.frame = self.frame + 1
  self.controller:move(Vector3.New(0, 0, 0.25))
  if self.frame == 12 then
    say("ball resting %s", tostring(self.body.velocity.y > -1 and self.body.position.y < 1.2))
    say("monster calls %s", table.concat(self.slime.calls, " "))
    say("monster after %d %d %d %s %.2f", self.monster:_get_mAtkCount(), self.monster:_get_mRandomAtkIndex(),
        #self.monster.mSkillCDList, tostring(self.monster:GetSkillCD(1) > 0), self.monster.mDistance)
    say("rim after %.2f", self.unit.mRenderer.material:getFloat("_Rimpower"))
    local e = self.bullet.transform.localEulerAngles
    say("bullet turned %s", tostring(e.x ~= 0 or e.y ~= 0 or e.z ~= 0))
  end
end
)";

// Some expected numbers, worked out. The floor is 1 high and centred on y 0, so the ray down at x
// 23 hits it at 0.5, clear of the ball at x 20. The level ray starts at the floor's edge, x 25,
// and reaches x 45, which takes in the pillar at 30 and the rock at 40. Layers 0 and 5 give 1 + 32
// = 33, and 37 adds no further bit. Reflecting (1, -1, 0) on the normal (0, 1, 0) turns only y
// round, giving (1, 1, 0). The ball of radius 0.5 starts at y 1.2, so it falls about 0.2 before it
// touches.
TEST(BattleProgram, EveryScriptVisibleBattleClassWorksFromTheGamesScripts) {
    // The program gets this directory as its data directory, so the tree and the script below are
    // its input. It has to stay in scope until the run is over.
    testsupport::TempDir data;
    // The file's name without its extension must equal the mBehaviourTreeName the script puts in
    // the config, here "slime" in lower case, while the tree's ID inside the file is "Slime". The
    // file has to be written before the program runs, because the monster's Init in start already
    // reports hasTree and the name of the file.
    testsupport::writeFile(data / "quillmoor/behaviac/exported/slime.xml", kTree);
    // The same place below the data directory that ShellFixture::mainScript writes to. The script
    // must leave a global luaMain, whose start and update methods do all the work here.
    testsupport::writeFile(data / "quillmoor/lua/framework/luaMain.lua", kScript);
    // The battle runs in the built program and not in this test, so nothing but the exit status
    // and the printed text comes back. A new check therefore needs a print in the script as well
    // as an expected line below. The run has to last for at least twelve updates, or the lines
    // printed by update at frame 12 are missing while those from start still appear.
    const testsupport::CommandOutcome outcome = testsupport::runScriptsHeadless(QM_PROGRAM, data.path().string(), 14);
    // Stops here when the program fails, so that one failure with the whole output is shown and
    // not one more for each expected line.
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // Each line is looked for anywhere in the output, so the order of this list does not matter
    // and the order of printing is not checked. The match is on part of the text: a printed line
    // that goes on after the expected words still passes, while extra text before or between them
    // fails. An extra "Floor" in the raycast list, for instance, would sort ahead of "Pillar" and
    // break the match. The script's formats fix the decimals, so changing a %.2f there means
    // changing the text here. A missing line does not stop the loop, so one run reports them all.
    for (const char* line : {
             "battle: monster tree true slime.xml",
             "battle: monster config 7 2.50 4.00 1 2 3",
             "battle: monster direct idle 1 hp 1.0 cd 0.0",
             // The tree: distance, idle, a stamp, a pick other than 1, an attack with it.
             "battle: monster calls idleBehaviour checkDistance idleBehaviour attack2Behaviour,2",
             "battle: monster after 1 2 2 true 1.25",
             "battle: unit material 2.00 0.75 1.00 0.50",
             "battle: rim after 0.00",
             "battle: hero trigger enter juchi Hero",
             "battle: saw trigger enter Hero juchi",
             "battle: saw 1 5 end 1",
             "battle: laser delay 1.50 1.50",
             "battle: magic delay 0.25",
             // Left, top, right, bottom to the script; only valid flags of 1 show their nozzle.
             "battle: flame info 1,0.5,1,0.7,2,0.6,0,0.8",
             "battle: flame shown true false true false 2 0.80",
             "battle: afterimage false 0.10 2.00",
             "battle: afterimage true 0.05 1.00",
             "battle: bullet Bullet (CBulletRotate)",
             "battle: bullet turned true",
             "battle: ball collision Floor 1 1 Floor",
             "battle: ball resting true",
             "battle: raycast true Floor 0.5",
             "battle: raycast all Pillar,Rock",
             "battle: layers 33",
             "battle: reflect 1.0 1.0 0.0",
             "battle: ignored true",
             "battle: ignored false",
         })
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
}

}  // namespace
