Panel state

Screen = main
{
	X = 10
	Y = 20
	Xs = 300
	Ys = 200
	State = Hide Max
	Inner
	{
		K = v
	}
}
Loose = 1
Profiles:
{
	Name = Mine
	Attributes = ReadOnly Hidden
	Restriction
	{
		Controller = G1
	}
}
