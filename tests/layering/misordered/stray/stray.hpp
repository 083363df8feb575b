// Sample for the sub-folder order: a sub-folder the order does not name.
#pragma once
