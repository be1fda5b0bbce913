#pragma once
/// Small helpers of the menu components: show or hide a referenced object, write a label,
/// tint an image. Each does nothing when the reference is empty, so a scene that leaves an
/// optional part out simply does without it.
#include <string_view>

#include "platform/ui/widgets.h"

namespace qv::game::menu {

inline void setShown(SceneObject* o, bool on) {
  if (o && o->selfActive() != on) o->setActive(on);
}
inline void setShown(const Ref<SceneObject>& o, bool on) {
  setShown(o.get(), on);
}
/// Shows or hides the object a component sits on.
template <class T>
void setShown(const Ref<T>& c, bool on) {
  if (T* p = c.get()) setShown(p->object(), on);
}
/// True when the object is active in the tree.
inline bool shown(const Ref<SceneObject>& o) {
  return o && o->activeInTree();
}

inline void setText(const Ref<Text>& t, std::string_view text) {
  if (Text* p = t.get(); p && p->text != text) p->text = std::string(text);
}

inline void setTint(Image* i, const Color& c) {
  if (i) i->color = c;
}

}  // namespace qv::game::menu
