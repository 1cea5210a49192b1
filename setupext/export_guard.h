// The one guard every export runs its body in: nothing thrown inside the library may reach the
// installer engine, which has no way to catch it; the export then gives its silent result, 0.
#pragma once

template <class Body>
int RunGuarded(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}
