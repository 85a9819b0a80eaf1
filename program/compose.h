#pragma once

class CQuarvelApp;

// Puts the program together as it runs: the model's document and view
// classes, the resources and the dialogs of the libraries above the shell.
// main() calls it, and so does every test that starts the program as main()
// does. Call it before InitInstance.
void ComposeQuarvel(CQuarvelApp& app);
