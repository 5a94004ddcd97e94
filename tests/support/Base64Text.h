#pragma once
// Standard Base64 with "=" padding: the test side of the decoder's round trips.

#include <string>
#include <string_view>

std::string EncodeBase64(std::string_view bytes);
