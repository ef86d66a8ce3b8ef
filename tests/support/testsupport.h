#pragma once
// Shared helpers for the tests live here (see testsupport.cpp).
