// The widgets' script surface in the quillmoor program: a screen template from the data folder
// with a virtualised list, a tab group, a guide image with a hit polygon and holes, a looping
// effect and a particle burst drawn in the UI, driven from the game's scripts through the list,
// its items, the proxy registry, the image and the generic component access.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every rect transform of the list is anchored and pivoted at its top-left corner.
const char* const kScreen = R"(
{"name": "Screen", "transform": {"type": "RectTransform"},
 "components": [{"type": "Canvas"}],
 "children": [
  {"name": "List", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
     "pivot": [0, 1], "sizeDelta": [300, 200], "anchoredPosition": [0, 0]}},
   "components": [{"type": "UIList", "fields": {"spacing": [10, 10], "padding.left": 5}}],
   "children": [
    {"name": "View", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
       "pivot": [0, 1], "sizeDelta": [300, 200], "anchoredPosition": [0, 0]}},
     "components": [{"type": "ScrollRect", "fields": {"content": {"ref": "List/View/Content"}, "inertia": false}}],
     "children": [
      {"name": "Content", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
         "pivot": [0, 1], "sizeDelta": [300, 200], "anchoredPosition": [0, 0]}},
       "children": [
        {"name": "Item", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
           "pivot": [0, 1], "sizeDelta": [100, 50], "anchoredPosition": [0, 0]}},
         "components": [{"type": "Image"}]}]}]}]},
  {"name": "Tabs", "transform": {"type": "RectTransform"},
   "components": [{"type": "UITabs", "fields": {"tabs": [{"ref": "Tabs/First"}, {"ref": "Tabs/Second"}]}}],
   "children": [
    {"name": "First", "transform": {"type": "RectTransform"},
     "components": [{"type": "UITab", "fields": {"content": {"ref": "PageOne"}}}]},
    {"name": "Second", "transform": {"type": "RectTransform"},
     "components": [{"type": "UITab", "fields": {"content": {"ref": "PageTwo"}}}]}]},
  {"name": "PageOne", "transform": {"type": "RectTransform"}},
  {"name": "PageTwo", "transform": {"type": "RectTransform"}},
  {"name": "Guide", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
   "components": [{"type": "UIImage"},
                  {"type": "PolygonCollider2D", "fields": {"points": [[-50, -50], [50, -50], [50, 50], [-50, 50]]}},
                  {"type": "UILoopEffect", "fields": {"configs": [[3, 1, 1.5, 0.5]]}}]},
  {"name": "Burst", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [50, 50]}},
   "components": [{"type": "ParticleSystem", "fields": {"main.startLifetime": [5], "main.startSpeed": [20],
                    "main.maxParticles": 50, "main.playOnAwake": false, "emission.rateOverTime": [0], "emission.bursts": [[0, 30, 1, 0.01]]}},
                  {"type": "UIParticleSystem"},
                  {"type": "ReloadingShader", "fields": {"ps": {"ref": "Burst"}}}]}]}
)";

// The entry script run by the program. start makes the screen and attaches the proxies before it
// fills the list, so that the first show calls are recorded; calls collects them in order, and the
// second update prints them once the tabs have settled. Items keep their id when others are
// removed: after removeAt(0), n2 has index 0 but id 1, which is why getItem(20) leads to "show 21
// n22". The later updates are spaced out because a replayed burst and a looping scale need frames
// to show. Each line starts with "ui: ", which the test looks for.
const char* const kScript = R"(
luaMain = {}
local function say(fmt, ...) print("ui: " .. string.format(fmt, ...)) end

function luaMain:start()
  local screen = Engine.Resources.load("ui/Screen", "ObjectTemplate"):instantiate()
  self.screen = screen
  local calls = {}
  self.calls = calls
  local function record(tag)
    return function(t, item, ...) calls[#calls + 1] = table.concat({ tag, item.id, ... }, " ") end
  end
  -- The tabs report the first frame's selection to functions attached before it.
  local tabs = screen.transform:find("Tabs").gameObject:getComponent("UITabs")
  tabs:setProxy(self, "onSelect", function(t, tab, index) calls[#calls + 1] = "select " .. tab.gameObject.name .. " " .. index end)
  tabs:setProxy(self, "onDeselect", function(t, tab, index) calls[#calls + 1] = "deselect " .. tab.gameObject.name .. " " .. index end)

  local list = screen.transform:find("List").gameObject:getComponent("UIList")
  self.list = list
  list:setProxy(self, "onItemShow", record("show"))
  list:setProxy(self, "onItemHide", record("hide"))
  list:setProxy(self, "onItemRefresh", record("refresh"))
  say("list %s %d %d %.0f %.0f %d", list.prefab.name, list.direction, list.align, list.spacing.x, list.padding.left,
      list.poolSize)
  say("list parts %s %s %s", list.view.name, list.content.name, list.RectContent.gameObject.name)
  for i = 1, 40 do list:addItem({ "n" .. i }) end
  list:refresh(false)
  say("list count %d capacity %d", list:getItemCount(), list:refreshContentSize())
  local item = list:getItem(3)
  say("item %d %d %.0f %.0f %s %s %s", item.id, item.index, item.x, item.y, tostring(item.visible), item.go.name,
      item.args[1])
  local free = UIList.Item.New()
  free.id, free.x, free.args = 99, 12.5, { "free" }
  say("free item %d %.1f %s %s", free.id, free.x, free.args[1], tostring(free.go))
  list:removeAt(0)
  list:refreshItem(list:getItem(0))
  local seen = {}
  list:loopItems(function(it, name) if #seen < 3 then seen[#seen + 1] = name end end)
  say("loop %s", table.concat(seen, ","))
  list:moveTo(list:getItem(20))
  say("moved %.0f", list.RectContent.anchoredPosition.y)
  list:slideToEnd(function() say("slid to the end") end)

  local guide = screen.transform:find("Guide").gameObject:getComponent("UIImage")
  guide:setHollws({ Rect.New(0, 0, 50, 20) })
  say("hollow %s", tostring(guide.material:getTexture("_HollowTex") ~= nil))
  self.guide = guide
end

function luaMain:update()
  self.frames = (self.frames or 0) + 1
  if self.frames == 2 then
    say("calls %s", table.concat(self.calls, ";"))
    local pageOne = self.screen.transform:find("PageOne").gameObject
    local pageTwo = self.screen.transform:find("PageTwo").gameObject
    say("pages %s %s", tostring(pageOne.activeSelf), tostring(pageTwo.activeSelf))
    local x, y = Engine.Screen.width / 2, Engine.Screen.height / 2
    say("hit %s %s", tostring(self.guide:IsRaycastLocationValid(Vector2.New(x + 10, y))),
        tostring(self.guide:IsRaycastLocationValid(Vector2.New(x + 80, y), nil)))
  end
  if self.frames == 3 then
    -- A burst drawn in the UI, which does not play on its own: activating its object plays it
    -- from the start, the first time and again after it was stopped.
    local burst = self.screen.transform:find("Burst").gameObject
    self.particles = burst:getComponent("ParticleSystem")
    say("burst %d %s", self.particles.particleCount, tostring(burst:getComponent("UIParticleSystem")))
    self.particles:stop(true, 0)
    burst:setActive(false)
    burst:setActive(true)
  end
  if self.frames == 4 then
    say("burst again %d %s", self.particles.particleCount, tostring(self.particles.time < 0.2))
  end
  if self.frames == 10 then
    local e = self.screen.transform:find("Guide").localScale
    say("looping %s", tostring(e.x ~= 1))
  end
end
)";

// Writes the template and the script into a temporary data folder, runs the real program on it
// without a window, and looks for the script's reports in the output. Nothing of the widgets is
// called from C++ here, so a failure can come from the template's fields, the script bindings or
// the frame loop as well as from a widget. The printed text is the only link between the two
// sides: a change to a say format in the script needs the same change in the expected lines.
TEST(UiProgram, TheListItsItemsTheTabsAndTheHollowImageWorkFromTheGamesScripts) {
    testsupport::TempDir data;
    // The script loads "ui/Screen" as an ObjectTemplate, so the file's place under resources and
    // its name have to match that path.
    testsupport::writeFile(data / "quillmoor/resources/ui/Screen.template", kScreen);
    // Placed where the program finds its entry script; the luaMain table it defines supplies start
    // and update.
    testsupport::writeFile(data / "quillmoor/lua/framework/luaMain.lua", kScript);
    // The script's last report comes in its tenth update, so the run has to last at least that
    // long, and the slide to the end must finish within it too.
    const testsupport::CommandOutcome outcome = testsupport::runScriptsHeadless(QM_PROGRAM, data.path().string(), 12);
    // Asserted first, since after a failed run every missing line below would only repeat the same
    // failure. The program's output is shown to give the script's own error.
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* line : {
             // The pool holds what fits in the view plus two lines: 2 x (3 + 2).
             "ui: list Item 0 0 10 5 10",
             "ui: list parts View Content Content",
             "ui: list count 40 capacity 2",
             "ui: item 3 3 115 60 true item3 n4",
             "ui: free item 99 12.5 free nil",
             "ui: loop n2,n3,n4",
             "ui: moved 600",
             "ui: hollow true",
             // The first four lines show; the removal hides the first item, the refresh asks for
             // the new first one; the jump hides them and shows the lines from item 20 on; the
             // tabs settle on the first one in the first frame; the slide moves on.
             "ui: calls show 0 n1;show 1 n2;show 2 n3;show 3 n4;show 4 n5;show 5 n6;show 6 n7;show 7 n8;"
             "hide 0 n1;refresh 1 n2;hide 1 n2;hide 2 n3;hide 3 n4;hide 4 n5;hide 5 n6;hide 6 n7;hide 7 n8;"
             "show 21 n22;show 22 n23;show 23 n24;show 24 n25;show 25 n26;show 26 n27;show 27 n28;show 28 n29;"
             "deselect Second 1;select First 0;",
             "ui: pages true false",
             "ui: hit true false",
             "ui: slid to the end",
             "ui: looping true",
             "ui: burst 30 Burst (Engine.UI.Graphic)",
             "ui: burst again 30 true",
         })
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
}

}  // namespace
