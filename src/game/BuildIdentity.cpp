/*
 * Joins the simulation digest, the platform and Bullet's version into one string on the first call
 * and returns that same string afterwards.
 */
#include "game/BuildIdentity.h"

#include <LinearMath/btScalar.h>

#include "SimulationDigest.h"

const std::string& BuildIdentity::simulation() {
    static const std::string identity = std::string("zarvel sim-") + ZARVEL_SIMULATION_DIGEST +
                                        " " + ZARVEL_SIMULATION_PLATFORM + " bullet-" +
                                        std::to_string(BT_BULLET_VERSION);
    return identity;
}
