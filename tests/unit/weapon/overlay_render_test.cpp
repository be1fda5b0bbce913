// The scope overlays on a 1920 x 1080 offscreen frame: the rifle's H x H square in the middle,
// WeaponZoom's 1.8 H square overhanging the top and bottom. A 3 x 3 texture of distinct colours
// drawn nearest-texel shows where each third of the square lands.
#include "platform/render/capture.h"
#include "platform/render/render_system.h"
#include "weapon_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

const Color kCells[9] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},    {1, 1, 0},   {1, 0, 1},
                         {0, 1, 1}, {1, 1, 1}, {1, 0.5f, 0}, {0.5f, 0, 1}};
const Color kBackground{0, 0, 0};

std::shared_ptr<Texture> thirds() {
  std::vector<uint8_t> rgba;
  for (const Color& c : kCells)
    for (float v : {c.r, c.g, c.b, 1.0f}) rgba.push_back(uint8_t(std::lround(v * 255)));
  return std::make_shared<Texture>(3, 3, rgba.data(), TextureFilter::Nearest);
}

bool same(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
}

/// What the square (x, y, side) of the thirds texture shows at GUI pixel (px, py).
Color expected(float x, float y, float side, int px, int py) {
  float u = (float(px) + 0.5f - x) / side, v = (float(py) + 0.5f - y) / side;
  if (u < 0 || v < 0 || u >= 1 || v >= 1) return kBackground;
  return kCells[int(v * 3) * 3 + int(u * 3)];
}

struct OverlayCase {
  const char* name;
  bool weaponZoom;  // else the rifle's own overlay
  Rect square;
};
void PrintTo(const OverlayCase& c, std::ostream* os) {
  *os << c.name;
}

class OverlayTest : public WeaponFixture, public ::testing::WithParamInterface<OverlayCase> {
 public:
  OverlayTest() : WeaponFixture(true, 1920, 1080) {}
};

TEST_P(OverlayTest, SquareOnA1920By1080Screen) {
  const OverlayCase& c = GetParam();
  SceneObject* camObj = object("FPSCamera");
  auto* cam = camObj->add<Camera>();
  cam->clearMode = CameraClear::Color;
  cam->backgroundColor = kBackground;
  auto tex = thirds();
  if (c.weaponZoom) {
    auto* wz = object("Scope", &camObj->transform())->add<game::WeaponZoom>();
    wz->CrosshairZoom = tex;
    cam->fieldOfView = 45;  // exactly the threshold: the scope counts as up
  } else {
    SceneObject* rifle = object("Rifle", &camObj->transform());
    rifle->add<AnimationPlayer>();
    auto* gun = rifle->add<game::Gun>();
    gun->NormalCamera = cam;
    gun->CrosshairZoom = tex;
    frames(1);
    gun->Zooming = true;
  }
  frames(1);
  RgbImage img;
  RenderSystem::get()->captureAtPresent([&](const RgbImage& frame) { img = frame; });
  frames(1);
  ASSERT_EQ(img.width, 1920);
  ASSERT_EQ(img.height, 1080);
  // Two pixels on either side of every third's edge, along the middle of each band.
  const Rect& s = c.square;
  int checked = 0;
  for (int k = 0; k <= 3; ++k) {
    int ex = int(std::lround(s.x + s.w * float(k) / 3)), ey = int(std::lround(s.y + s.h * float(k) / 3));
    for (int band = 0; band < 3; ++band) {
      int my = int(s.y + s.h * (float(band) + 0.5f) / 3), mx = int(s.x + s.w * (float(band) + 0.5f) / 3);
      for (int px : {ex - 2, ex + 1}) {
        if (px < 0 || px >= 1920 || my < 0 || my >= 1080) continue;
        EXPECT_TRUE(same(img.pixel(px, my), expected(s.x, s.y, s.w, px, my)))
            << "at (" << px << ", " << my << ")";
        ++checked;
      }
      for (int py : {ey - 2, ey + 1}) {
        if (py < 0 || py >= 1080 || mx < 0 || mx >= 1920) continue;
        EXPECT_TRUE(same(img.pixel(mx, py), expected(s.x, s.y, s.w, mx, py)))
            << "at (" << mx << ", " << py << ")";
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 12);
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayTest,
                         ::testing::Values(OverlayCase{"Rifle", false, Rect(420, 0, 1080, 1080)},
                                           OverlayCase{"WeaponZoom", true, Rect(-12, -432, 1944, 1944)}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
