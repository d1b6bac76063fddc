/*
 * Hands one registry to the registration function of each module in turn: effects, drag, flow,
 * monetization, then stages 1 to 7. A new module needs its own call here before scene files can
 * name its classes.
 */
#include "game/register.h"

#include "effects/register_effects.h"
#include "flow/register_flow.h"
#include "monetization/register_monetization.h"
#include "stages/drag/register_drag.h"
#include "stages/s1/register_s1.h"
#include "stages/s2/register_s2.h"
#include "stages/s3/register_s3.h"
#include "stages/s4/register_s4.h"
#include "stages/s5/register_s5.h"
#include "stages/s6/register_s6.h"
#include "stages/s7/register_s7.h"

namespace lr::game {

void registerGameClasses(ClassRegistry& r) {
  registerEffectsClasses(r);
  registerDragClasses(r);
  registerFlowClasses(r);
  registerMonetizationClasses(r);
  registerStage1Classes(r);
  registerStage2Classes(r);
  registerStage3Classes(r);
  registerStage4Classes(r);
  registerStage5Classes(r);
  registerStage6Classes(r);
  registerStage7Classes(r);
}

}  // namespace lr::game
