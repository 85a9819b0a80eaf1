/*
 * Gives the frame services interface its destructor, defined out of line.
 */
#include "framework/cad/frame_services.h"

GKT_FrameServices::~GKT_FrameServices() = default;
