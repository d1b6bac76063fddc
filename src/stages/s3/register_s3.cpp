#include "game/register.h"
#include "stages/drag/s3_drag.h"
#include "stages/s3/s3.h"

namespace lr::game {

void registerStage3Classes(ClassRegistry& r) {
  r.add(s3::info());
  r.add(s3_drag::info());
  r.add(s3_drag2::info());
  r.add(s3_drag3::info());
}

}  // namespace lr::game
