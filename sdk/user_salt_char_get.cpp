#include "velt/password_hash.h"

char UserSaltCharGet(int value) {
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz./";
  // Through a wider type, so that the smallest int has a magnitude too.
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  return kAlphabet[magnitude % 64];
}
