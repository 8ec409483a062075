// One visitor for std::visit out of several lambdas, one for each alternative.
#pragma once

namespace kalvero {

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

}  // namespace kalvero
