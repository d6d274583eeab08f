// The standard Base64 alphabet shared by the encoder and the decoder.
#pragma once

inline constexpr char VLIB_BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
