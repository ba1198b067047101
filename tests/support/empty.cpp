// Keeps the test support library non-empty while the rigs are added.
