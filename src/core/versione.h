#pragma once

/// The program's version, "major.minor.revision" as the project declares it.
const char* TestoVersione();
