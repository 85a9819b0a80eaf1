#pragma once

#include <filesystem>
#include <string>

// The Vantle2D reader's own texts and limits.
inline constexpr const char* kVantleCannotOpen = "Error:\nCannot open file for reading:\n\n%s\n";
inline constexpr const char* kVantleHalfspace =
    "Error:\n\nOld version 6 data files with a\nhalfspace are unsupported.\nData file not read.";
inline constexpr const char* kVantleSymmetry =
    "Error:\n\nOld version 6 data files with\nsymmetry are unsupported.\nData file not read.";
inline constexpr const char* kVantleBadDirection =
    "Error:\n\nInvalid direction cosines for SIGMA %d.\nData file not read.";
inline constexpr const char* kVantleInvalidFormat = "Error:\n\nInvalid file format.\nData file not read.";
inline constexpr const char* kVantleCountOutOfRange = "line %d: count out of range";
inline constexpr const char* kVantleLineTooLong = "line %d: longer than 1 MiB";
inline constexpr const char* kVantleNotFinite = "line %d: a value that is not a finite number";
inline constexpr const char* kVantleCoordinateOutOfRange = "line %d: a coordinate beyond 1e15 from the origin";
inline constexpr const char* kVantleLineFeedInText = "\"%s\" holds a line feed, which would end its line";

// Counts read from a file above this are damage.
inline constexpr int kVantleMaxCount = 1000000;
// Coordinates farther out are damage: a model's spacing there is coarser
// than a tenth of a metre, and its search cells would overflow.
inline constexpr double kVantleMaxCoordinate = 1e15;
inline constexpr std::size_t kVantleMaxLineLength = std::size_t(1) << 20;

// False with the error's text (kVantleLineTooLong, or the open failure)
// when the file cannot be read or holds a line above the cap.
bool CheckVantleLineLengths(const std::filesystem::path& path, std::string& error);
