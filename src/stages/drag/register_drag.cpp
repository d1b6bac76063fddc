/*
 * Passes the registry a reference to the ClassInfo behind each info() call; a drag class missing
 * from the list is not registered here.
 */
#include "stages/drag/register_drag.h"

#include "stages/drag/drag.h"
#include "stages/drag/s2_drag.h"
#include "stages/drag/s3_drag.h"
#include "stages/drag/s4_drag.h"
#include "stages/drag/s5_drag.h"
#include "stages/drag/s6_drag.h"

namespace lr::game {

void registerDragClasses(ClassRegistry& r) {
  for (const ClassInfo* ci : {&Drag::info(), &s2_drag::info(), &s3_drag::info(), &s3_drag2::info(), &s3_drag3::info(),
                              &s4_drag::info(), &s4_drag2::info(), &s5_drag::info(), &s6_drag::info()})
    r.add(*ci);
}

}  // namespace lr::game
