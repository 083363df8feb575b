// Sample for the sub-folder order: a tier of its own.
#pragma once
