#pragma once
// Fills a kit data block with test records.
#include <gtest/gtest.h>

#include <vector>

#include "Kits/Enlighten/EnlightenObjects.h"

template <typename T>
void SetRecords(Enlighten::DataBlock& block, const std::vector<T>& records)
{
    ASSERT_TRUE(Enlighten::SetBlockBytes(block, records.data(), int32_t(records.size() * sizeof(T)), 1));
}
