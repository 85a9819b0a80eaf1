#pragma once

// The product's texts shared by the application's strings and its start-up.

// The title: product name and version.
extern const char ProductTitle[];

// The title, " - " and the product's fixed GUID in braces; names the
// single-instance lock.
extern const char ProductInstanceName[];
