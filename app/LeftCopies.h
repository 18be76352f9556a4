// Decrypted copies of opened containers that a crash or a forced end left in
// the temporary folder, found again after the next login.
#pragma once

// Asks, for each copy the logged-in vault left behind, whether to encrypt it
// back into its container (Yes) or remove it (No). A copy whose encryption
// does not finish stays, and is offered again at the next start.
void OfferLeftCopies();
