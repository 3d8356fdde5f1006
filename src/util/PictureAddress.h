#pragma once

#include <QString>
#include <cstdint>

// What a typed-in picture address names, by its text alone: an http or https URL
// (IQvImage::kImageUrl), an absolute file path (IQvImage::kImagePath), or nothing (0). Nothing
// is opened or fetched to decide.
int32_t ClassifyPictureAddress(const QString& text);
