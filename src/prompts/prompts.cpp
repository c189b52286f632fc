#include "prompts.h"

// Defined here so that the class's virtual table lives in one object file.
Prompts::~Prompts() = default;
