#pragma once

// Layout checks on rectangles worked out in floating point (a component's exact bounds).

#include <gtest/gtest.h>

/** Expects each of x, y, width and height of `actual` within 0.01 of `expected`; a failure
    names the coordinate that is off. */
#define EXPECT_RECT_NEAR(actual, expected)                                                  \
    do {                                                                                    \
        const auto a_ = (actual);                                                           \
        const auto e_ = (expected);                                                         \
        EXPECT_NEAR (a_.getX(), e_.getX(), 1.0e-2f);                                        \
        EXPECT_NEAR (a_.getY(), e_.getY(), 1.0e-2f);                                        \
        EXPECT_NEAR (a_.getWidth(), e_.getWidth(), 1.0e-2f);                                \
        EXPECT_NEAR (a_.getHeight(), e_.getHeight(), 1.0e-2f);                              \
    } while (false)
