// Renders the test city to build/render-out/city.png for a person to look at, and checks the
// picture has what it should: sky at the top, lit and shadowed ground, several colours.
#include <filesystem>

#include "city_scene.h"
#include "render_fixture.h"

using namespace qv;
using namespace qv::test;

TEST(CityLook, RendersTheTestCityToPng) {
  RenderScene s(1280, 720);
  ASSERT_FALSE(s.render->headless());
  buildCity(s.scene(), 400);
  RgbImage img = s.frame();
  ASSERT_EQ(img.width, 1280);
  std::filesystem::create_directories("build/render-out");
  ASSERT_TRUE(writePng("build/render-out/city.png", img));
  Color top = img.pixel(640, 2);
  EXPECT_GT(top.b, top.r) << "sky blue at the top";
  // Several distinct colours: facades, shadow, ground, sky.
  std::vector<Color> seen;
  for (int y = 0; y < img.height; y += 16)
    for (int x = 0; x < img.width; x += 16) {
      Color c = img.pixel(x, y);
      bool known = false;
      for (auto& k : seen) known = known || near(k, c, 0.06f);
      if (!known) seen.push_back(c);
    }
  EXPECT_GT(seen.size(), 12u);
  RenderStats st = s.render->stats();
  std::printf("city: %d scene draws, %d shadow draws, %d instances, %lld triangles, %d culled\n", st.sceneDrawCalls,
              st.shadowDrawCalls, st.instances, (long long)st.triangles, st.culledRenderers);
}
