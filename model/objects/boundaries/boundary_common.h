#pragma once

#include <string>

class CEntity;
class CPolyLine;

// The appearance that every boundary class sets in its constructor.
void SetBoundaryAppearance(CPolyLine& line, int type_code, int colour, bool closed);
// The base tip, or the singular type name when the base gives none.
void BoundaryDataTip(const std::string& base_tip, const CEntity& entity, std::string& text);
