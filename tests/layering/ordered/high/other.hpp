// Sample for the sub-folder order: a file of the upper tier.
#pragma once
