#pragma once

namespace ywx {

struct PosSearchRequest;

// Collects the positions of the request's chart, and in the person modes the persons of its
// data, that meet its criteria within its scope: around the start positions (their branches,
// and without criteria their managers and peers, within the relative levels), exactly the
// candidates, the persons, or the whole chart. Positions go to the results in the order found,
// each once; with a second list, the positions and then the persons go there too. An invalid
// request finds nothing; a mode-0 request without any start position searches the whole chart
// and becomes mode 3.
void SearchPositions(PosSearchRequest& request);

}  // namespace ywx
