Panel state

Profiles:
{
	Name = Default
}
