Panel state
A = 1
S
{
	K = v
