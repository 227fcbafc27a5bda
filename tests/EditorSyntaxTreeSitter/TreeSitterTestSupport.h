#pragma once

#include "../EditorEngine/Syntax/SyntaxTestSupport.h"

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

namespace TreeSitterTesting {

using SyntaxTesting::describe;
using SyntaxTesting::request;

using SyntaxTesting::QuietPressure;

} // namespace TreeSitterTesting
